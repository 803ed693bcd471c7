# Read by CPack before it packs: every time in the archive is the release's, from the changelog, whatever
# the clock says, as Debian's own tools take it.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CLOSED_CURVE_SOURCE_DATE_EPOCH}")
