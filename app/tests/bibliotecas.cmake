# The client links none of the libraries it opens when it first needs them
# (platform/sys/biblioteca.h) nor those only its modules link (PoDoFo, Qt
# Charts and Qt OpenGL; platform/sys/modulo.h), nor Qt Network (the TCP/IP
# transport is over the system's sockets; Qt Network brings Kerberos, GSSAPI
# and libproxy): none of them is among the program's needed libraries, so
# start-up neither maps nor relocates them.
#   cmake -DPROGRAMA=<client> -DOBJDUMP=<objdump> -P bibliotecas.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAMA}" OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${PROGRAMA} failed (${_rc})")
endif()
string(REGEX MATCHALL "NEEDED[ \t]+[^ \t\r\n]+" _needed "${_out}")
if(NOT _needed)
  message(FATAL_ERROR "no needed library read from ${PROGRAMA}")
endif()
set(_bad "")
foreach(_n IN LISTS _needed)
  string(REGEX REPLACE "NEEDED[ \t]+" "" _n "${_n}")
  if(_n MATCHES "^lib(curl|zint|xlsxwriter|hunspell|xmlsec1|xml2|crypto|zip|bz2|podofo|Qt6Charts|Qt6OpenGL|Qt6Network)")
    list(APPEND _bad "${_n}")
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "the client links what it should open when first needed (or not at all): ${_bad}")
endif()
list(LENGTH _needed _count)
message(STATUS "${_count} needed libraries, none of those opened when first needed, linked by a module or Qt Network")
