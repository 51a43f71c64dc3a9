# Builds each probe (TARGET=HEADER, comma-separated in CASES) in BUILD_DIR, one after the other:
# each must fail to compile because HEADER, of a folder above, is not on its include path.
string(REPLACE "," ";" cases "${CASES}")
set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "=" ";" parts "${case}")
    list(GET parts 0 target)
    list(GET parts 1 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${header}: No such file or directory" found)
    if(result EQUAL 0 OR found EQUAL -1)
        message("${target}: including ${header} did not fail for want of the header:\n${output}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} upward include(s) compiled or failed otherwise")
endif()
