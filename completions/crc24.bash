# bash completion for crc24: its options, directories for -C and --new, list files after @,
# and files for names and reports. It needs no helper of the bash-completion package.

# The options as --help gives them; those ending in = take a directory.
_crc24_options='-c --check -q --quiet --status --ignore-missing --new= -r --recursive
    -C --directory= -0 --null -v --version --help --'

# _crc24_in DIR COMPGEN-ARGS...: compgen's words with DIR, when there is one, as the
# current directory, as -C makes it for the names.
_crc24_in() {
    local dir=$1
    shift
    if [[ -z $dir ]]; then
        compgen "$@"
    else
        (cd -- "${dir/#\~/$HOME}" 2>/dev/null && compgen "$@")
    fi
}

_crc24() {
    local cur=${COMP_WORDS[COMP_CWORD]} word pending='' dir='' check='' options=1 i
    # Options lead: they end at the first other word, or at --. A long option may be cut
    # to a prefix, and bash splits --new=DIR at the = into three words.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $pending ]]; then
            [[ $word == = ]] && continue
            [[ $pending == directory ]] && dir=$word
            pending=''
            continue
        fi
        case $word in
            --) options='' && break ;;
            --d*=*) dir=${word#*=} ;;
            --d*) pending=directory ;;
            --ne*=*) ;;
            --ne*) pending=new ;;
            --c*) check=1 ;;
            --*) ;;
            -*) # a bundle of short options, where C takes the rest or the next word
                [[ ${word%%C*} == *c* ]] && check=1
                if [[ $word == *C ]]; then
                    pending=directory
                elif [[ $word == *C* ]]; then
                    dir=${word#*C}
                fi ;;
            *) options='' && break ;;
        esac
    done
    [[ $pending && $cur == = ]] && cur=''
    if [[ $pending ]]; then
        compopt -o filenames
        # -C's directory is named from where the command starts, --new's from -C's.
        [[ $pending == directory ]] && dir=''
        mapfile -t COMPREPLY < <(_crc24_in "$dir" -d -- "$cur")
    elif [[ $options && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_crc24_options" -- "$cur")
        [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    elif [[ $cur == @* ]]; then
        # A list file is named from where the command starts. The @ stays in front, so
        # bash would not see a directory as one: it gets its slash here.
        local name quoted
        compopt -o nospace
        COMPREPLY=()
        while IFS= read -r name; do
            printf -v quoted %q "$name"
            if [[ -d $name ]]; then COMPREPLY+=("@$quoted/"); else COMPREPLY+=("@$quoted "); fi
        done < <(compgen -f -- "${cur#@}")
    else
        compopt -o filenames
        # Reports are named from where the command starts; the names to check, from -C's.
        [[ $check ]] && dir=''
        mapfile -t COMPREPLY < <(_crc24_in "$dir" -f -- "$cur")
    fi
}
complete -F _crc24 crc24
