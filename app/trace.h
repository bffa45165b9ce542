// Timed moments of the game that a test can record: title moves, snake steps, effect ends, panel redraws.
#pragma once

enum class TraceEvent { TitleMove, SnakeStep, EffectEnd, PanelRedraw };

// Called where each moment happens; does nothing unless a recorder is set.
void trace(TraceEvent event);

// Set by a test to record the moments (nullptr: none, the default).
using TraceRecorder = void (*)(TraceEvent event);
void setTraceRecorder(TraceRecorder recorder);
