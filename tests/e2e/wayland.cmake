# The player on a Wayland session with XWayland, inside a headless Weston of its own.
if(KESTOVA_E2E)
    kestova_add_script_test(wayland_session e2e ${CMAKE_CURRENT_SOURCE_DIR}/support/with-weston.sh
        ARGS ${KESTOVA_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wayland_session.py TIMEOUT 300)
endif()
