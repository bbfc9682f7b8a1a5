# cmake -DNM=<nm> -DFILE=<executable> -P shared_c_api.cmake
# Fails unless the executable calls the C functions it uses through the
# shared library: vatolbo_close among those it imports, and none of the
# library's exports defined in the executable, where they would win.
execute_process(COMMAND ${NM} --dynamic --undefined-only ${FILE} OUTPUT_VARIABLE imported RESULT_VARIABLE failed)
if(failed OR NOT imported MATCHES "U vatolbo_close\n")
  message(FATAL_ERROR "${FILE} does not import vatolbo_close from libvatolbo.so.1")
endif()
execute_process(COMMAND ${NM} --defined-only ${FILE} OUTPUT_VARIABLE defined RESULT_VARIABLE failed)
if(failed OR defined MATCHES " [TtWw] (vatolbo_|Dll)")
  message(FATAL_ERROR "${FILE} defines exports of libvatolbo.so.1 itself")
endif()
