#pragma once

// Which forms of the byte scans over a point list are built: the portable ones always, and
// beside them the SSE2 ones where the processor has SSE2 (every x86-64), which the conversion
// then uses. A build with SPEEDVANE_PORTABLE_SCANS leaves the SSE2 forms out, so that the
// conversion runs, and its tests test, what a processor without SSE2 runs.
#if defined(__SSE2__) && !defined(SPEEDVANE_PORTABLE_SCANS)
#define SPEEDVANE_SSE2_SCANS 1
#else
#define SPEEDVANE_SSE2_SCANS 0
#endif
