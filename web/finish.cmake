# Last step of the web build (cmake -P): writes sw.js with the hash of every file the game needs
# as its cache version, then a gzip twin of each file (but images) for servers that send them compressed.
#   cmake -DDIR=<build folder> -DTEMPLATE=<sw.js.in> -DFILES="a;b;..." -P finish.cmake
set(hashes "")
set(list "'./'")
foreach(f ${FILES})
  if(NOT EXISTS "${DIR}/${f}")
    message(FATAL_ERROR "web build: ${DIR}/${f} is missing")
  endif()
  file(SHA256 "${DIR}/${f}" h)
  string(APPEND hashes "${f}=${h}\n")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 RAGBRAWL_VERSION)
set(RAGBRAWL_FILES "${list}")
configure_file("${TEMPLATE}" "${DIR}/sw.js" @ONLY)

find_program(GZIP gzip REQUIRED)
foreach(f ${FILES} sw.js)
  if(f MATCHES "\\.png$")
    continue()  # compressed already
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -k -f "${DIR}/${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web build: gzip of ${f} failed")
  endif()
endforeach()
