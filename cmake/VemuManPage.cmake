# Writes the manual page and the bash completion of vemu from the program's own --help texts, so
# the three never drift apart. Run in script mode at build time:
#
#   cmake -DVEMU_PROGRAM=path/to/vemu -DMAN_OUT=vemu.1 -DCOMPLETION_OUT=vemu.bash -P VemuManPage.cmake
#
# The page has the program's help as its description and one section per subcommand holding
# that subcommand's help; the completion offers the subcommands, then each subcommand's options
# (file names elsewhere).

foreach(required VEMU_PROGRAM MAN_OUT COMPLETION_OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "VemuManPage.cmake needs -D${required}=...")
  endif()
endforeach()

function(run_help out_var)
  execute_process(COMMAND ${VEMU_PROGRAM} ${ARGN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "'vemu ${ARGN}' failed with status ${status}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff: a block of unfilled lines with backslashes, minus signs and leading dots
# escaped.
function(roff_block out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(block ".nf\n")
  foreach(line IN LISTS lines)
    string(REPLACE "\\;" ";" line "${line}")
    if(line MATCHES "^[.']")
      set(line "\\&${line}")
    endif()
    string(APPEND block "${line}\n")
  endforeach()
  string(APPEND block ".fi\n")
  set(${out_var} "${block}" PARENT_SCOPE)
endfunction()

run_help(top --help)
run_help(version --version)
string(STRIP "${version}" version)

# The subcommands: the lines under "Subcommands:" up to the next blank line.
string(REPLACE ";" "\\;" top_lines "${top}")
string(REPLACE "\n" ";" top_lines "${top_lines}")
set(in_list FALSE)
set(commands "")
foreach(line IN LISTS top_lines)
  if(line MATCHES "^Subcommands:")
    set(in_list TRUE)
  elseif(in_list AND line MATCHES "^  ([a-z0-9][a-z0-9-]*)[ ]")
    list(APPEND commands "${CMAKE_MATCH_1}")
  elseif(in_list AND line STREQUAL "")
    set(in_list FALSE)
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no subcommands found in 'vemu --help'")
endif()

roff_block(description "${top}")
string(REPLACE "-" "\\-" version_roff "${version}")
set(page ".\\\" Generated from the --help texts of vemu; do not edit.\n")
string(APPEND page ".TH VEMU 1 \"\" \"${version_roff}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nvemu \\- command\\-line tools of Vemu Study, a program for studying the game of Go\n")
string(APPEND page ".SH SYNOPSIS\n.B vemu\n.I COMMAND\n.RI [ OPTIONS ]\n.RI [ ARGUMENTS ]\n.br\n")
string(APPEND page ".B vemu\n.B \\-\\-help\n|\n.B \\-\\-version\n")
string(APPEND page ".SH DESCRIPTION\n${description}")
string(APPEND page ".SH COMMANDS\n")

set(cases "")
foreach(command IN LISTS commands)
  run_help(help ${command} --help)
  roff_block(block "${help}")
  string(APPEND page ".SS \"vemu ${command}\"\n${block}")
  # Options: the first column of the lines under "Options:".
  string(REPLACE ";" "\\;" lines "${help}")
  string(REPLACE "\n" ";" lines "${lines}")
  set(options "")
  set(in_options FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Options:")
      set(in_options TRUE)
    elseif(in_options AND line MATCHES "^  +(-[^ ]*( [A-Z][A-Z_.]*)?(,-[^ ]*)*)")
      string(REGEX MATCHALL "-[-A-Za-z0-9]+" names "${CMAKE_MATCH_1}")
      list(APPEND options ${names})
    elseif(in_options AND NOT line MATCHES "^ ")
      set(in_options FALSE)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(JOIN options " " options)
  string(APPEND cases "    ${command}) options=\"${options}\" ;;\n")
endforeach()

string(APPEND page ".SH FILES\n")
string(APPEND page ".TP\n.I ~/.vemu/games.db\nThe game collection that \\fBimport\\fR, \\fBgames\\fR and \\fBexport\\fR use without \\fB\\-\\-db\\fR; the games window of \\fBrun_study_games\\fR(1) opens the same file.\n")
string(APPEND page ".TP\n.I /usr/share/vemu\\-study/data/games/classic_games.zip\nThe classic professional games that \\fBvemu import \\-\\-classics\\fR adds.\n")
string(APPEND page ".SH ENVIRONMENT\n.TP\n.B HOME\nThe home folder, which holds the per\\-user data folder \\fI.vemu\\fR.\n")
string(APPEND page ".SH SEE ALSO\n\\fBrun_study_games\\fR(1)\n")
file(WRITE "${MAN_OUT}" "${page}")

list(JOIN commands " " command_words)
file(WRITE "${COMPLETION_OUT}" "# bash completion for vemu; generated from the --help texts of ${version}.
_vemu() {
  local cur=\${COMP_WORDS[COMP_CWORD]} command=\"\" options=\"\" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case \${COMP_WORDS[i]} in
      -*) ;;
      *) command=\${COMP_WORDS[i]}; break ;;
    esac
  done
  if [[ -z \$command ]]; then
    mapfile -t COMPREPLY < <(compgen -W \"${command_words} --help --version\" -- \"\$cur\")
    return
  fi
  case \$command in
${cases}  esac
  if [[ \$cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W \"\$options\" -- \"\$cur\")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- \"\$cur\")
  fi
}
complete -F _vemu vemu
")
