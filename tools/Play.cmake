target_link_libraries(korvo-tool PRIVATE korvo_playback korvo_app)
