#!/usr/bin/env bash
# Checks a shell's completion of torvane-cli against the built program: the
# subcommands, each subcommand's options and closed values as --help lists
# them, so that a change to the program that the completion does not follow
# fails here. bash and fish complete partial command lines as on TAB, --port
# among them with a torvane-sim running; zsh's completion cannot run outside
# an interactive shell, so its option lists are read from its _arguments lines.
# Usage: completion-test.bash bash|zsh|fish COMPLETION_FILE TORVANE_CLI TORVANE_SIM
set -uo pipefail
shell=$1
completion=$(realpath "$2")
cli=$3
sim=$4

case $shell in
    bash)
        source /usr/share/bash-completion/bash_completion || exit 1
        source "$completion" || exit 1
        ;;
    zsh) zsh -n "$completion" || { echo "FAIL: zsh -n $completion"; exit 1; } ;;
    fish) fish --no-config -n "$completion" || { echo "FAIL: fish -n $completion"; exit 1; } ;;
    *) echo "no such shell: $shell"; exit 2 ;;
esac

scratch=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The program is found by name, as a user's shell finds the installed one.
mkdir "$scratch/bin"
ln -s "$(realpath "$cli")" "$scratch/bin/torvane-cli"
PATH="$scratch/bin:$PATH"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

passed=0
failed=0

# Completes LINE as the shell does on TAB at its end, one offer a line,
# sorted. bash: the words split at blanks and at COMP_WORDBREAKS characters.
complete_line() {
    if [ "$shell" = fish ]; then
        fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$completion" "$1" |
            cut -f1 | sort -u
        return
    fi
    local line=$1 word
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    local rest=$line current=""
    while [ -n "$rest" ]; do
        local c=${rest:0:1}
        rest=${rest:1}
        if [[ $c == " " ]]; then
            [ -n "$current" ] && COMP_WORDS+=("$current")
            current=""
        elif [[ $c == [:=] ]]; then
            [ -n "$current" ] && COMP_WORDS+=("$current")
            COMP_WORDS+=("$c")
            current=""
        else
            current+=$c
        fi
    done
    COMP_WORDS+=("$current")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _torvane_cli torvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    for word in "${COMPREPLY[@]}"; do
        printf '%s\n' "$word"
    done | sort -u
}

# expect NAME EXPECTED ACTUAL: both lists one word a line, order aside.
expect() {
    local want got
    want=$(sort -u <<<"$2" | sed '/^$/d')
    got=$(sed '/^$/d' <<<"$3")
    if [ "$want" = "$got" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $1"
        diff <(echo "$want") <(echo "$got") | sed -n 's/^</  missing:/p; s/^>/  not expected:/p'
    fi
}

words() { tr ' ' '\n' <<<"$*"; }

# What a program's --help section lists: the subcommands' names, or each
# option's names (-o,--output gives both).
help_subcommands() { sed -n '/^Subcommands:/,/^$/p' | awk 'NF && !/:$/ {print $1}'; }
help_options() {
    sed -n '/^Options:/,/^$/p' | grep -oE '^ +-[^ ]+' | tr -d ' ' | tr ',' '\n'
}

# zsh: what the _arguments lines of a subcommand ('' the program) name: the options, or
# with OPTION the values of that closed option.
zsh_specs() {
    zsh -f -c 'source $1; _torvane-cli_specs $2 && print -l -- $reply' zsh "$completion" "$1"
}
offered_options() {
    if [ "$shell" = zsh ]; then
        zsh_specs "$1" | sed -E 's/^\([^)]*\)//; s/^\*//' | grep -oE '^--?[a-z][a-z-]*' | sort -u
    else
        complete_line "torvane-cli${1:+ $1} -"
    fi
}
offered_values() {
    if [ "$shell" = zsh ]; then
        zsh_specs "$1" | sed -nE "s/^\*?$2=.*:\(([^)]*)\)\$/\1/p" | tr ' ' '\n' | sort -u
    else
        complete_line "torvane-cli $1 $2 "
    fi
}
offered_subcommands() {
    if [ "$shell" = zsh ]; then
        zsh -f -c 'source $1; _torvane-cli_subcommands; print -l -- ${reply%%:*}' zsh "$completion" | sort -u
    else
        complete_line 'torvane-cli '
    fi
}

# Subcommands and options against --help, so that a change to the program
# that the completion does not follow fails here.
top_help=$("$cli" --help)
subcommands=$(help_subcommands <<<"$top_help")
[ -n "$subcommands" ] || { echo "FAIL: no subcommands in torvane-cli --help"; exit 1; }
expect "torvane-cli <TAB> offers the subcommands" "$subcommands" "$(offered_subcommands)"
expect "torvane-cli -<TAB> offers the options" "$(help_options <<<"$top_help")" "$(offered_options '')"
for sub in $subcommands; do
    sub_help=$("$cli" "$sub" --help)
    expect "torvane-cli $sub -<TAB> offers what $sub --help lists" \
        "$(help_options <<<"$sub_help")" "$(offered_options "$sub")"
    # Closed options: "--parity TEXT:{No,Odd,Even,Mark,Space}".
    while read -r option values; do
        expect "torvane-cli $sub $option <TAB> offers $values" "$(tr ',' '\n' <<<"$values")" \
            "$(offered_values "$sub" "$option")"
    done < <(sed -nE 's/^ +(--[a-z-]+) [A-Z]+:\{([^}]*)\}.*/\1 \2/p' <<<"$sub_help")
done

if [ "$shell" = zsh ]; then
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
fi

# Partial words.
expect "torvane-cli up<TAB>" upload "$(complete_line 'torvane-cli up')"
expect "torvane-cli download --pa<TAB>" --parity "$(complete_line 'torvane-cli download --pa')"
expect "torvane-cli download --parity <TAB>" "$(words No Odd Even Mark Space)" \
    "$(complete_line 'torvane-cli download --parity ')"
expect "torvane-cli learn --stop-bits 1<TAB>" "$(words 1 1.5)" \
    "$(complete_line 'torvane-cli learn --stop-bits 1')"

# Port names: the window's COM names, then what `ports` lists, with a running
# simulator among them.
"$sim" --name tabtest >"$scratch/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    "$cli" ports | grep -q '^torvane-sim:tabtest' && break
    sleep 0.1
done
listed=$("$cli" ports | cut -f1)
grep -qx 'torvane-sim:tabtest' <<<"$listed" || { echo "FAIL: torvane-cli ports does not list the simulator"; failed=$((failed + 1)); }
grep -qx sim <<<"$listed" || { echo "FAIL: torvane-cli ports does not list sim"; failed=$((failed + 1)); }
coms=$(for n in $(seq 32); do echo "COM$n"; done)
expect "torvane-cli download --port <TAB>" "$coms"$'\n'"$listed"$'\n'"rfc2217://"$'\n'"tcp://" \
    "$(complete_line 'torvane-cli download --port ')"
expect "torvane-cli download --port rfc<TAB>" "rfc2217://" \
    "$(complete_line 'torvane-cli download --port rfc')"
expect "torvane-cli doctor --port COM1<TAB>" "$(grep -x 'COM1[0-9]*' <<<"$coms")" \
    "$(complete_line 'torvane-cli doctor --port COM1')"
# Bash breaks the word at the colon and the equals sign; the reply holds
# what follows it.
if [ "$shell" = bash ]; then
    expect "torvane-cli verify --port torvane-sim:tab<TAB>" tabtest \
        "$(complete_line 'torvane-cli verify --port torvane-sim:tab')"
    expect "torvane-cli download --port=sim --baud=96<TAB>" 9600 \
        "$(complete_line 'torvane-cli download --port=sim --baud=96')"
else
    expect "torvane-cli verify --port torvane-sim:tab<TAB>" torvane-sim:tabtest \
        "$(complete_line 'torvane-cli verify --port torvane-sim:tab')"
    expect "torvane-cli download --port=sim --baud=96<TAB>" --baud=9600 \
        "$(complete_line 'torvane-cli download --port=sim --baud=96')"
fi
expect "torvane-cli upload --set-admin CO<TAB> ends each port with =" "$(sed 's/$/=/' <<<"$coms")" \
    "$(complete_line 'torvane-cli upload --set-admin CO')"

# Files: profiles for PROFILE, replies for REPLY, folders to go into (fish
# marks them with a slash).
folder=site
[ "$shell" = fish ] && folder=site/
mkdir "$scratch/files" "$scratch/files/site"
touch "$scratch/files/site.json" "$scratch/files/site.bin" "$scratch/files/site.txt"
cd "$scratch/files"
expect "torvane-cli upload --port sim si<TAB>" "$(words $folder site.json)" \
    "$(complete_line 'torvane-cli upload --port sim si')"
expect "torvane-cli decode si<TAB>" "$(words $folder site.bin)" "$(complete_line 'torvane-cli decode si')"
expect "torvane-cli diff site.json si<TAB>" "$(words $folder site.bin site.json)" \
    "$(complete_line 'torvane-cli diff site.json si')"
expect "torvane-cli download --port sim -o si<TAB>" "$(words $folder site.json)" \
    "$(complete_line 'torvane-cli download --port sim -o si')"
expect "torvane-cli download --port sim --raw si<TAB>" "$(words $folder site.bin site.json site.txt)" \
    "$(complete_line 'torvane-cli download --port sim --raw si')"
cd - >/dev/null

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
