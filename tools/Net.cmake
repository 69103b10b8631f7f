target_link_libraries(korvo-tool PRIVATE korvo_net korvo_app)
