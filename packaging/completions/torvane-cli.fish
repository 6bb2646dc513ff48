# fish completion for torvane-cli

# The port names --port takes: COM1 to COM32, then what `ports` finds (the
# serial ports, sim, each running torvane-sim), asked of the same program the
# user is completing for.
function __torvane_cli_ports
    set -l program (commandline -opc)[1]
    printf 'COM%d\n' (seq 32)
    command $program ports 2>/dev/null | string split -f1 \t
    # A device server's port: HOST:PORT follows the scheme.
    printf '%s\n' tcp:// rfc2217://
end

# Folders, and the files that end in one of the given suffixes.
function __torvane_cli_files
    set -l pattern '\.('(string join '|' $argv)')$'
    for file in (commandline -ct)*
        if test -d $file
            echo $file/
        else if string match -qr -- $pattern $file
            echo $file
        end
    end
end

set -l subcommands frames decode diff backups ports doctor download upload verify learn guests
set -l line_commands download upload verify learn

complete -c torvane-cli -f
complete -c torvane-cli -s h -l help -d 'Print the help and exit'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -l version -d 'Print the version and exit'

complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a frames -d 'Print the upload frames of a profile'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a decode -d 'Print the settings in a saved reply as a profile'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a diff -d 'What an upload of B changes on a device holding A'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a backups -d 'List the backups, newest first'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a ports -d 'List the serial ports, sim and running torvane-sims'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a doctor -d 'Find what keeps this user from a serial port'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a download -d "Read the device's settings as a profile"
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a upload -d 'Write a profile into the device'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a verify -d 'Name every field that differs from a profile'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a learn -d 'Teach the device an RF remote'
complete -c torvane-cli -n "not __fish_seen_subcommand_from $subcommands" -a guests -d "List a profile's guests with their names; import, export, forget"

# The options of download, upload, verify and learn.
set -l on_line "__fish_seen_subcommand_from $line_commands"
complete -c torvane-cli -n $on_line -l port -x -a '(__torvane_cli_ports)' -d 'COMn, a path, a by-id name, sim, torvane-sim:NAME, tcp:// or rfc2217://HOST:PORT'
complete -c torvane-cli -n $on_line -l wait-port -x -d 'Wait up to SECONDS for the port to appear'
complete -c torvane-cli -n $on_line -l baud -x -a '110 300 600 1200 2400 4800 9600 14400 19200 38400 56000 57600 115200 128000 256000' -d 'Baud rate'
complete -c torvane-cli -n $on_line -l data-bits -x -a '5 6 7 8' -d 'Data bits'
complete -c torvane-cli -n $on_line -l parity -x -a 'No Odd Even Mark Space' -d 'Parity'
complete -c torvane-cli -n $on_line -l stop-bits -x -a '1 1.5 2' -d 'Stop bits'
complete -c torvane-cli -n $on_line -l sim-memory -r -F -d 'With --port sim: the memory image'
complete -c torvane-cli -n $on_line -l trace -r -F -d 'Time-stamped hex log of both directions'
complete -c torvane-cli -n $on_line -l quiet -d 'No progress on stderr'
complete -c torvane-cli -n $on_line -l timeout -x -d 'Seconds the answer may take to begin'

complete -c torvane-cli -n '__fish_seen_subcommand_from download' -s o -l output -x -a '(__torvane_cli_files json)' -d 'Write the profile here'
complete -c torvane-cli -n '__fish_seen_subcommand_from download' -l raw -r -F -d 'Keep the reply as it came'
complete -c torvane-cli -n '__fish_seen_subcommand_from download upload' -l no-backup -d 'Keep no backup'
complete -c torvane-cli -n '__fish_seen_subcommand_from upload' -l changes-only -d 'Send only the frames that change the device'
complete -c torvane-cli -n '__fish_seen_subcommand_from upload' -l verify -d 'Download afterwards and compare'
complete -c torvane-cli -n '__fish_seen_subcommand_from upload' -l dry-run -d 'Print what would be sent, send nothing'
complete -c torvane-cli -n '__fish_seen_subcommand_from upload' -l set-admin -x -a '(__torvane_cli_ports | string match -v -- \'*//\' | string replace -r \'$\' =)' -d "PORT=NUMBER: this port's administrator number"
complete -c torvane-cli -n '__fish_seen_subcommand_from download upload verify diff doctor; or begin; __fish_seen_subcommand_from guests; and not __fish_seen_subcommand_from import export forget; end' -l json -d 'Print the result as JSON'
complete -c torvane-cli -n '__fish_seen_subcommand_from doctor' -l port -x -a '(__torvane_cli_ports)' -d 'Examine this port only'

# Profiles and replies.
complete -c torvane-cli -n '__fish_seen_subcommand_from frames upload verify' -a '(__torvane_cli_files json)'
complete -c torvane-cli -n '__fish_seen_subcommand_from decode' -a '(__torvane_cli_files bin)'
complete -c torvane-cli -n '__fish_seen_subcommand_from diff' -a '(__torvane_cli_files json bin)'

# guests PROFILE, or guests import CSV PROFILE, export PROFILE CSV, forget NUMBER...
set -l guests_actions import export forget
complete -c torvane-cli -n "__fish_seen_subcommand_from guests; and not __fish_seen_subcommand_from $guests_actions" -a "$guests_actions"
complete -c torvane-cli -n "__fish_seen_subcommand_from guests; and not __fish_seen_subcommand_from forget" -a '(__torvane_cli_files json csv txt)'
