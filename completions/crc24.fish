# fish completion for crc24: its options, directories for -C and --new, list files after @,
# and files for names and reports.

# After @, the files to name as a list file, with the @ in front.
function __crc24_lists
    set -l token (commandline -ct)
    string match -q -- '@*' $token; or return
    for name in (__fish_complete_path (string sub -s 2 -- $token))
        echo @$name
    end
end

# The directories for -C DIR, --new DIR or --new=DIR: fish puts back the --new= itself.
function __crc24_directories
    __fish_complete_directories (commandline -ct | string replace -r -- '^--[^=]*=' '')
end

complete -c crc24 -s c -l check -d 'Check the files named in each report'
complete -c crc24 -s q -l quiet -d 'With --check: no OK lines'
complete -c crc24 -l status -d 'With --check: nothing on standard output'
complete -c crc24 -l ignore-missing -d 'With --check: no line for a missing file'
complete -c crc24 -l new -x -a '(__crc24_directories)' -d 'With --check: report files under DIR no report names'
complete -c crc24 -s r -l recursive -d 'Check every file below each directory'
complete -c crc24 -s C -l directory -x -a '(__crc24_directories)' -d 'Take the names to check relative to DIR'
complete -c crc24 -s 0 -l null -d 'Read every list as NUL-separated'
complete -c crc24 -s v -d 'Show the version on standard error'
complete -c crc24 -l version -d 'Show the version on standard output'
complete -c crc24 -l help -d 'Show the help'
complete -c crc24 -a '(__crc24_lists)'
