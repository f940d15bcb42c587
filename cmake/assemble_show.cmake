# Assembles the show directory DST from the hand-written show files in SRC
# (cmake -DSRC=... -DDST=... -P assemble_show.cmake). Every file is copied
# but the sync tracks: DST/sync is a link to SRC/sync, so that what the sync
# editor's export writes into the show directory lands in the sources,
# where the next build keeps it and version control sees it. The link is
# relative, so that the checkout can be moved with its build.
if(NOT SRC OR NOT DST)
  message(FATAL_ERROR "assemble_show.cmake: give -DSRC=SHOW_SOURCES -DDST=SHOW_DIR")
endif()
file(MAKE_DIRECTORY ${DST})
file(GLOB children RELATIVE ${SRC} ${SRC}/*)
foreach(child ${children})
  if(NOT child STREQUAL "sync")
    file(COPY ${SRC}/${child} DESTINATION ${DST})
  endif()
endforeach()

set(link ${DST}/sync)
file(REAL_PATH ${DST} dst_real)
file(REAL_PATH ${SRC} src_real)
file(RELATIVE_PATH target ${dst_real} ${src_real}/sync)
if(IS_SYMLINK ${link})
  file(READ_SYMLINK ${link} current)
  if(current STREQUAL target)
    return()
  endif()
  file(REMOVE ${link})
elseif(IS_DIRECTORY ${link})
  # A copy made by an older build, which may hold exports: set aside, never
  # deleted.
  string(TIMESTAMP stamp "%Y%m%d-%H%M%S")
  file(RENAME ${link} ${DST}/sync.before-${stamp})
  message(WARNING "${link} was a copy of ${SRC}/sync; it is kept as ${DST}/sync.before-${stamp}: "
    "copy into ${SRC}/sync any track you exported there")
elseif(EXISTS ${link})
  file(REMOVE ${link})
endif()
file(CREATE_LINK ${target} ${link} SYMBOLIC)
