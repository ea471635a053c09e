# The zone's frequency response (ZoneResponse.hpp): analysis code over the engine's filter
# designs, standard library and plugin/engine only. Included once by whoever builds it first.
if(NOT TARGET hollowave_zone_response)
  add_library(hollowave_zone_response OBJECT ${CMAKE_CURRENT_LIST_DIR}/ZoneResponse.cpp)
  target_include_directories(hollowave_zone_response PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(hollowave_zone_response PUBLIC hollowave_engine)
endif()
