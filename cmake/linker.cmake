# lld links our programs about three times faster than the default linker (taking every layer whole makes
# the links large); tools/setup installs it. Where it is missing, the default linker does the same job.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" CORVANE_HAVE_LLD)
if(CORVANE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
