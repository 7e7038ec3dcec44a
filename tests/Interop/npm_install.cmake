# cmake -DNPM=... -DPREFIX=... -P npm_install.cmake: installs the "ws" package; a failure
# is reported but does not stop the build (the interop test then fails naming it).
file(MAKE_DIRECTORY ${PREFIX})
execute_process(COMMAND ${NPM} install --prefix ${PREFIX} --no-audit --no-fund --loglevel=error ws@8
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm install ws failed (${result}); the interop test will fail")
endif()
