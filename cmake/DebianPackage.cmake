# The CPack configuration of ruvelo's Debian package, read by
# `cpack --config` in scripts/release, which gives:
#   CPACK_INSTALLED_DIRECTORIES  "<root>;.", with the package's files staged under <root> as they are
#                                installed (usr/bin/ruvelo, usr/share/...)
#   CPACK_PACKAGE_VERSION  the Debian version (1.2.3, or 1.3.0~rc.1 for v1.3.0-rc.1)
#   CPACK_DEBIAN_PACKAGE_MAINTAINER
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ruvelo)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# DEB-DEFAULT names the file ruvelo_<version>_<arch>.deb; CPack wants a name of
# its own as well.
set(CPACK_PACKAGE_FILE_NAME ruvelo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client of the Ruvelo service")
# Lines of the extended description stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Ruvelo holds a software product's definition, backlog and QA state:
requirements and tasks, constraints, documents, components and capabilities,
test cases, testing campaigns, defects and comments.

ruvelo reads and changes them from a console or a build pipeline, records
automated test results, and serves AI coding agents over the Model Context
Protocol.")
# The libraries ruvelo links come from dpkg-shlibdeps. libcurl is loaded
# when the first request is made, so that scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcurl4)
