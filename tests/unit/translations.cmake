# The translations are complete and true to the sources: lupdate runs over the sources into a
# copy of each .ts file, which then may hold no unfinished, vanished or damaged message.
list(TRANSFORM KESTOVA_TRANSLATED_SOURCES APPEND "\n" OUTPUT_VARIABLE _translated_lines)
string(JOIN "" _translated_list "-I${CMAKE_SOURCE_DIR}\n" ${_translated_lines})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/translated_sources.lst "${_translated_list}")
kestova_add_script_test(translations_complete unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_translations.py $<TARGET_FILE:Qt6::lupdate>
        ${CMAKE_CURRENT_BINARY_DIR}/translated_sources.lst ${KESTOVA_TS_FILES} TIMEOUT 120)
kestova_add_script_test(translations_check unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_translations.py --self-test TIMEOUT 60)
