# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged,
# before the .deb is made: drops the .comment sections strip leaves, and sets
# Depends from the ELF files through dpkg-shlibdeps.
#
# CPack's own dpkg-shlibdeps run (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also
# write a postinst calling ldconfig, because our shared libraries sit under
# /usr/lib. They are private to the programs in /usr/lib/orvelle, found
# through the programs' run path and never by ld.so's cache, so no ldconfig
# call (nor trigger) is wanted; lintian flags the call.

set(orv_stage "${CPACK_TEMPORARY_DIRECTORY}")

file(GLOB_RECURSE orv_files LIST_DIRECTORIES false "${orv_stage}/*")
set(orv_elf_files)
set(orv_library_dirs)  # the package's own libraries, for the programs using them
foreach(file IN LISTS orv_files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND orv_elf_files "${file}")
    get_filename_component(name "${file}" NAME)
    if(name MATCHES "\\.so(\\.|$)")
      get_filename_component(dir "${file}" DIRECTORY)
      list(APPEND orv_library_dirs "-l${dir}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES orv_library_dirs)

# strip leaves the compiler's version notes (.comment); Debian's own packages
# drop them too.
if(orv_elf_files AND CPACK_STRIP_FILES)
  find_program(orv_objcopy objcopy REQUIRED)
  foreach(file IN LISTS orv_elf_files)
    execute_process(COMMAND ${orv_objcopy} --remove-section=.comment "${file}"
                    RESULT_VARIABLE orv_objcopy_result)
    if(NOT orv_objcopy_result EQUAL 0)
      message(FATAL_ERROR "objcopy could not drop .comment from ${file}")
    endif()
  endforeach()
endif()

if(orv_elf_files)
  find_program(orv_shlibdeps dpkg-shlibdeps REQUIRED)
  # dpkg-shlibdeps insists on a debian/control beside it; a blank one will do.
  file(MAKE_DIRECTORY "${orv_stage}/debian")
  file(WRITE "${orv_stage}/debian/control" "")
  execute_process(
    COMMAND ${orv_shlibdeps} --ignore-missing-info ${orv_library_dirs} -O ${orv_elf_files}
    WORKING_DIRECTORY "${orv_stage}"
    OUTPUT_VARIABLE orv_substvars
    ERROR_VARIABLE orv_shlibdeps_errors
    RESULT_VARIABLE orv_shlibdeps_result)
  file(REMOVE_RECURSE "${orv_stage}/debian")
  if(NOT orv_shlibdeps_result EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed:\n${orv_shlibdeps_errors}")
  endif()
  if(orv_substvars MATCHES "shlibs:Depends=([^\n]*)")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
