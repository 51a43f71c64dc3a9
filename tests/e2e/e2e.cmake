# Each scenario script runs the real program in an X server of its own, driven through AT-SPI.
file(GLOB KESTOVA_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_*.py)
if(KESTOVA_E2E)
    foreach(script IN LISTS KESTOVA_E2E_SCRIPTS)
        get_filename_component(name ${script} NAME_WE)
        kestova_add_script_test(${name} e2e ${CMAKE_CURRENT_SOURCE_DIR}/support/with-x11.sh
            ARGS ${KESTOVA_PYTHON} ${script} TIMEOUT 600)
    endforeach()
endif()
