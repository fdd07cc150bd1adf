# Installs the build into a temporary prefix and checks what a Linux desktop expects there:
# the programs, manual pages and shell completion naming every option the tool has, icons from
# 16 to 512 pixels beside the scalable one, and a desktop entry and AppStream data that the
# desktop's own validators accept (where they are installed).
# Arguments: -DBUILD=<build tree> -DPREFIX=<temporary prefix>
#            [-DDESKTOP_FILE_VALIDATE=<program>] [-DAPPSTREAMCLI=<program>]

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(share ${PREFIX}/share)
set(expected
  bin/quillan bin/quillan-cli
  share/applications/quillan.desktop
  share/metainfo/io.github.quillan.Quillan.metainfo.xml
  share/icons/hicolor/scalable/apps/quillan.svg
  share/thumbnailers/quillan.thumbnailer
  share/man/man1/quillan.1 share/man/man1/quillan-cli.1
  share/bash-completion/completions/quillan-cli share/bash-completion/completions/quillan
  share/zsh/vendor-completions/_quillan-cli)
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/quillan.png)
endforeach()
foreach(path ${expected})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "the install tree lacks ${path}")
  endif()
endforeach()
foreach(size 16 512)
  file(READ ${share}/icons/hicolor/${size}x${size}/apps/quillan.png header LIMIT 24 HEX)
  # The PNG signature, then IHDR's width: the icon has the size its folder names.
  math(EXPR width "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" width ${width})
  string(LENGTH ${width} digits)
  math(EXPR padding "8 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452${zeros}${width}")
    message(FATAL_ERROR "icon ${size} is not a ${size}-pixel PNG: ${header}")
  endif()
endforeach()

foreach(program quillan quillan-cli)
  execute_process(COMMAND ${PREFIX}/bin/${program} --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
  if(NOT status EQUAL 0 OR NOT version MATCHES "^${program} [0-9]")
    message(FATAL_ERROR "${program} --version gave ${status}: ${version}")
  endif()
endforeach()

# Every option of every subcommand, as the tool's help lists them, is documented and completed.
file(READ ${share}/man/man1/quillan-cli.1 manual)
string(REPLACE "\\-" "-" manual "${manual}")
file(READ ${share}/bash-completion/completions/quillan-cli bash)
file(READ ${share}/zsh/vendor-completions/_quillan-cli zsh)
foreach(subcommand info check render text find)
  execute_process(COMMAND ${PREFIX}/bin/quillan-cli ${subcommand} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quillan-cli ${subcommand} --help gave ${status}")
  endif()
  foreach(text manual bash zsh)
    if(NOT ${text} MATCHES "${subcommand}")
      message(FATAL_ERROR "the ${text} completion or page does not name ${subcommand}")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n  (-o, )?--[a-z-]+" options "${help}")
  foreach(option ${options})
    string(REGEX REPLACE ".*(--[a-z-]+)$" "\\1" option "${option}")
    foreach(text manual bash zsh)
      string(FIND "${${text}}" "${option}" found)
      if(found EQUAL -1)
        message(FATAL_ERROR "${option} of ${subcommand} is missing from the ${text} file")
      endif()
    endforeach()
  endforeach()
endforeach()

if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${share}/applications/quillan.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${output}")
  endif()
endif()
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${share}/metainfo/io.github.quillan.Quillan.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${output}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
