#include "file_systems_posix.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "long_names_posix.h"

namespace platform {

namespace {

// File systems whose files the kernel writes as they are read: their sizes say nothing
// of their contents, and reading one may change something.
bool makes_files_up(const struct statfs& where)
{
    // The only one that <linux/magic.h> leaves out; the number is configfs's own.
    constexpr decltype(where.f_type) configfs_magic = 0x62656570;
    switch (where.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case configfs_magic:
    case SECURITYFS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
}

// The first byte of a small sysfs file, which holds "0" or "1".
std::optional<bool> read_flag(const std::string& name)
{
    const int fd = open_for_reading(AT_FDCWD, name.c_str(), 0);
    if (fd < 0)
        return std::nullopt;
    char first = 0;
    const ssize_t got = ::read(fd, &first, 1);
    ::close(fd);
    if (got != 1 || (first != '0' && first != '1'))
        return std::nullopt;
    return first == '1';
}

bool ask_rotational(dev_t device)
{
    const std::string block =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    // A partition has no queue of its own; its disk, one level up, has. A device-mapper
    // or md device has one, which sums up the disks below it.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"})
        if (const auto flag = read_flag(block + queue))
            return *flag;
    return false;
}

}  // namespace

std::optional<bool> made_up_when_read(dev_t device, device_facts* devices,
                                      const std::function<bool(struct statfs&)>& look_up)
{
    const auto ask = [&look_up]() -> std::optional<bool> {
        struct statfs where;
        if (!look_up(where))
            return std::nullopt;
        return makes_files_up(where);
    };
    if (!devices)
        return ask();
    return devices->about(std::to_string(device), device_facts::fact::made_up_when_read, ask);
}

// Major 0 is no block device at all: tmpfs, overlay, NFS, FUSE, and btrfs, whose
// subvolumes get numbers of their own. None of these names its disks here, and for
// most there is none: RAM, or a server that serves several requests at once, so
// parallel reads help. Saying false costs seeks only on a spinning disk behind them.
bool on_rotational_disk(dev_t device, device_facts& devices)
{
    if (major(device) == 0)
        return false;
    const auto ask = [device]() -> std::optional<bool> { return ask_rotational(device); };
    return *devices.about(std::to_string(device), device_facts::fact::rotational, ask);
}

}  // namespace platform
