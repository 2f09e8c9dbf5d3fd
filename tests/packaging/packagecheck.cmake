# Checks the installation and the Debian package of a build.
#   cmake -DMODE=install|deb -DBUILD_DIR=... -DWORK_DIR=... -P packagecheck.cmake
# Prints "SKIPPED:" and ends where a tool the check needs is not installed.

set(expected
  bin/tarnwick
  lib/libtwimport.so
  include/tarnwick/mailutil.h
  lib/pkgconfig/twimport.pc
  share/applications/tarnwick.desktop
  share/icons/hicolor/scalable/apps/tarnwick.svg
  share/tarnwick/help/Tarnwick.html
  "share/tarnwick/reports/Lead List.html"
  share/tarnwick/reports/AdSummary.html
  share/tarnwick/reports/Labels2.html
  "share/tarnwick/reports/Lead Summary.html"
  share/tarnwick/reports/Lead.html)

function(fail text)
  message(FATAL_ERROR "${text}")
endfunction()

macro(skip text)
  message("SKIPPED: ${text}")
  return()
endmacro()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

if(MODE STREQUAL "install")
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc)
    fail("install failed: ${err}")
  endif()
  foreach(f IN LISTS expected)
    if(NOT EXISTS ${WORK_DIR}/usr/${f})
      fail("not installed: ${f}")
    endif()
  endforeach()
  # The installed program finds its library where the system looks, not in the build.
  execute_process(COMMAND readelf -d ${WORK_DIR}/usr/bin/tarnwick OUTPUT_VARIABLE dyn)
  if(dyn MATCHES "R(UN)?PATH")
    fail("the installed program still points into the build: ${dyn}")
  endif()
  # Another program links the engine through pkg-config.
  find_program(PKGCONFIG pkg-config)
  if(PKGCONFIG)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/usr/lib/pkgconfig
                            ${PKGCONFIG} --cflags --libs twimport
                    RESULT_VARIABLE rc OUTPUT_VARIABLE flags ERROR_VARIABLE err)
    if(rc OR NOT flags MATCHES "-I${WORK_DIR}/usr/lib/pkgconfig/../../include/tarnwick")
      fail("pkg-config does not find the engine: ${flags} ${err}")
    endif()
  endif()
  find_program(VALIDATE desktop-file-validate)
  if(NOT VALIDATE)
    skip("desktop-file-validate is not installed; the files are in place")
  endif()
  execute_process(COMMAND ${VALIDATE} ${WORK_DIR}/usr/share/applications/tarnwick.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc OR out MATCHES "error")
    fail("the menu entry is not valid: ${out}")
  endif()

elseif(MODE STREQUAL "deb")
  find_program(DPKGDEB dpkg-deb)
  find_program(CPACK cpack)
  if(NOT DPKGDEB OR NOT CPACK)
    skip("dpkg-deb or cpack is not installed")
  endif()
  execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(GLOB debs ${WORK_DIR}/tarnwick_*.deb)
  if(rc OR NOT debs)
    fail("the package was not built: ${out}")
  endif()
  list(GET debs 0 deb)
  execute_process(COMMAND ${DPKGDEB} -c ${deb} OUTPUT_VARIABLE contents)
  foreach(f IN LISTS expected)
    if(NOT contents MATCHES "\\./usr/${f}")
      fail("not in the package: /usr/${f}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKGDEB} -f ${deb} Depends OUTPUT_VARIABLE depends)
  foreach(p libqt6widgets6 libqt6sql6-sqlite libqt6printsupport6 libsqlite3-0 libsodium23 libcurl4
            libgmime-3.0-0 libxml2)
    if(NOT depends MATCHES "(^|[ ,])${p}([ ,(]|$)")
      fail("the package does not depend on ${p}: ${depends}")
    endif()
  endforeach()
  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    skip("lintian is not installed; the package's files and dependencies are right")
  endif()
  execute_process(COMMAND ${LINTIAN} --no-tag-display-limit ${deb} OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(out MATCHES "(^|\n)E: ")
    fail("lintian finds errors:\n${out}")
  endif()
  message("${out}")
else()
  fail("MODE must be install or deb")
endif()
