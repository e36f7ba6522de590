// What the POSIX platform asks about the file system and the disk that a file is on.
#pragma once

#include <functional>
#include <optional>
#include <sys/statfs.h>
#include <sys/types.h>

#include "platform/device_facts.h"

namespace platform {

// Whether the file system of device writes its files as they are read, so that their
// sizes say nothing of their contents and reading one may change something; no value
// where that cannot be told. look_up fills in the file system's facts, or returns false.
// devices, where given, keeps the answer for the next file on device.
std::optional<bool> made_up_when_read(dev_t device, device_facts* devices,
                                      const std::function<bool(struct statfs&)>& look_up);

// Whether device is on a spinning disk; false where that cannot be told.
bool on_rotational_disk(dev_t device, device_facts& devices);

}  // namespace platform
