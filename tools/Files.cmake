target_link_libraries(korvo-tool PRIVATE korvo_app korvo_files)
