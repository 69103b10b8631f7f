target_link_libraries(korvo-tool PRIVATE korvo_radio korvo_net korvo_app)
