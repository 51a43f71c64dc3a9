# The folders' layers run one way: the check of the tree's includes, and of the check itself.
kestova_add_script_test(layers unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_layers.py ${CMAKE_SOURCE_DIR} TIMEOUT 60)
kestova_add_script_test(layers_check unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_layers.py --self-test TIMEOUT 60)

# The build enforces the order too: each library, and ktwtool's QtCore ones, compiled with a file
# that includes a header of the folder above it must fail, the header not found.
set(_layer_probes
    kestova_platform_core mail/mail_file.h
    kestova_platform media/nsoplay_mpv.h
    kestova_media mail/mail_file.h
    kestova_mail core/run.h
    kestova_core ui/frm_zorvel.h
    kestova_ui playback/commands.h
    kestova_playback config/settings_store.h
    kestova_config postoffice/ftp_script.h
    kestova_postoffice_core core/run.h
    kestova_postoffice desktop/mpris.h
    kestova_desktop startup/startup.h
    kestova_startup app/real_services.h
    kestova_below_app app/real_services.h)
set(_probe_cases)
while(_layer_probes)
    list(POP_FRONT _layer_probes _library _header)
    set(_probe ${_library}_upward_include)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_probe}.cpp
        CONTENT "#include \"${_header}\"\n")
    add_library(${_probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/${_probe}.cpp)
    set_target_properties(${_probe} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${_probe} PRIVATE ${_library})
    list(APPEND _probe_cases "${_probe}=${_header}")
endwhile()
string(JOIN "," _probe_cases ${_probe_cases})
add_test(NAME unit_layers_build COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
    "-DCASES=${_probe_cases}" -P ${CMAKE_CURRENT_SOURCE_DIR}/unit/check_layer_probes.cmake)
set_tests_properties(unit_layers_build PROPERTIES LABELS unit TIMEOUT 120)
