# quorel_add_leaflet_resource(<target>)
#
# Puts Leaflet's script, style sheet and images from Debian's libjs-leaflet into a Qt
# resource of <target> under qrc:/leaflet/ (leaflet.js, leaflet.css, images/...). rcc
# reads the files when the target builds, so pages load Leaflet from the program
# itself and fetch nothing.
set(QUOREL_LEAFLET_DIR /usr/share/javascript/leaflet CACHE PATH "Leaflet's files (Debian package libjs-leaflet)")

function(quorel_add_leaflet_resource target)
  set(dir ${QUOREL_LEAFLET_DIR})
  if(NOT EXISTS ${dir}/leaflet.js OR NOT EXISTS ${dir}/leaflet.css)
    message(FATAL_ERROR "Leaflet not found in ${dir}: install libjs-leaflet (scripts/install-deps)")
  endif()
  set(files leaflet.js leaflet.css)
  file(GLOB images RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/images/*.png)
  list(APPEND files ${images})
  set(paths "")
  foreach(f IN LISTS files)
    list(APPEND paths ${dir}/${f})
  endforeach()
  qt_add_resources(${target} "${target}_leaflet" PREFIX /leaflet BASE ${dir} FILES ${paths})
endfunction()
