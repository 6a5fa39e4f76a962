# What `cmake --install` puts where (the prefix's usual Linux layout): the runtime and the tools in
# bin/, the demo game in share/quillmark/demo (demo/CMakeLists.txt; the runtime plays it when it is
# given no game folder), a desktop entry and its icon, and man pages made from each program's --help.
install(TARGETS quillmark qm-pack qm-mult RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/quillmark.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages: help2man (found in cmake/Dependencies.cmake) runs each built program with --help and
# --version.
set(QM_MAN_PAGES)
if(QM_HELP2MAN)
    set(QM_MAN_DESCRIPTIONS
        "quillmark|play a point-and-click adventure game"
        "qm-pack|build, list, unpack and check the block archives of a game"
        "qm-mult|inspect, check, unpack and build animation (MULT) files")
    foreach(entry ${QM_MAN_DESCRIPTIONS})
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 program)
        list(GET parts 1 description)
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
        # The programs run at build time: a sanitizer build must not fail the page on its leak report.
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                ${QM_HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${description}
                --output=${page} $<TARGET_FILE:${program}>
            DEPENDS ${program} VERBATIM)
        list(APPEND QM_MAN_PAGES ${page})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${QM_MAN_PAGES})
    install(FILES ${QM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "help2man not found: no man pages (scripts/install-deps.sh installs it)")
endif()
