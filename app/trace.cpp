// The recorder of timed moments, unset outside tests.
#include "trace.h"

namespace {
TraceRecorder recorder = nullptr;
}  // namespace

void trace(TraceEvent event) {
    if (recorder != nullptr) recorder(event);
}

void setTraceRecorder(TraceRecorder r) { recorder = r; }
