# fish completion for crc24: its options, directories for -C and --new, list files after @,
# and files for names and reports. The names to check and --new's directories are taken
# relative to -C's directory, reports and list files relative to where the command starts.

# The directory that -C gives, as typed, if any; with --check as well, when $argv[1] is
# --any, and otherwise only when the names to check are taken from it (without --check).
function __crc24_directory
    set -l words (commandline -opc)
    set -e words[1]
    set -l dir
    set -l check
    while set -q words[1]
        switch $words[1]
            case --
                break
            case '--d*=*'
                set dir (string replace -r -- '^[^=]*=' '' $words[1])
            case '--d*'
                set -e words[1]
                set dir $words[1]
            case '--ne*=*'
            case '--ne*'
                set -e words[1]
            case '--c*'
                set check 1
            case '--*'
            case '-*'
                # a bundle of short options, where C takes the rest or the next word
                set -l before_C (string split -m 1 C -- $words[1])
                string match -q -- '*c*' $before_C[1]; and set check 1
                if string match -q -- '-*C' $words[1]
                    set -e words[1]
                    set dir $words[1]
                else if string match -q -- '-*C?*' $words[1]
                    set dir (string replace -r -- '^[^C]*C' '' $words[1])
                end
            case '*'
                break
        end
        set -e words[1]
    end
    test -n "$dir"; and begin; test "$argv[1]" = --any; or test -z "$check"; end; or return 1
    string replace -r -- '^~' $HOME $dir
    return 0 # string replace fails when it replaced nothing
end

# The names below -C's directory that complete the current word; with -d, directories only.
function __crc24_in_directory
    set -l dir (__crc24_directory $argv[2..]); or return
    set -l token (commandline -ct | string replace -r -- '^--[^=]*=' '')
    set -l found
    if test "$argv[1]" = -d
        set found (__fish_complete_directories $dir/$token)
    else
        set found (__fish_complete_path $dir/$token)
    end
    string replace -- $dir/ '' $found
end

# The directories for -C DIR, --new DIR or --new=DIR: fish puts back the --new= itself.
function __crc24_directories
    __fish_complete_directories (commandline -ct | string replace -r -- '^--[^=]*=' '')
end

# After @, the files to name as a list file, with the @ in front.
function __crc24_lists
    set -l token (commandline -ct)
    string match -q -- '@*' $token; or return
    for name in (__fish_complete_path (string sub -s 2 -- $token))
        echo @$name
    end
end

complete -c crc24 -s c -l check -d 'Check the files named in each report'
complete -c crc24 -s q -l quiet -d 'With --check: no OK lines'
complete -c crc24 -l status -d 'With --check: nothing on standard output'
complete -c crc24 -l ignore-missing -d 'With --check: no line for a missing file'
complete -c crc24 -l new -x -a '(__crc24_in_directory -d --any; or __crc24_directories)' -d 'With --check: report files under DIR no report names'
complete -c crc24 -s r -l recursive -d 'Check every file below each directory'
complete -c crc24 -s C -l directory -x -a '(__crc24_directories)' -d 'Take the names to check relative to DIR'
complete -c crc24 -s 0 -l null -d 'Read every list as NUL-separated'
complete -c crc24 -s v -d 'Show the version on standard error'
complete -c crc24 -l version -d 'Show the version on standard output'
complete -c crc24 -l help -d 'Show the help'
complete -c crc24 -a '(__crc24_lists)'
complete -c crc24 -n '__crc24_directory >/dev/null' -f -a '(__crc24_in_directory -f)'
