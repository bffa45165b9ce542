// The window's picture made from the shown image: enlarged by a whole factor or smoothed, only where it changed.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "../backend.h"
#include "../scale.h"

namespace sdlpicture {

// The whole factor the picture is shown at in view, or 0 when it is smoothed.
int wholeFactorOf(const View& view);

// Called by present: makes the given rows of the shown image in surface, at
// view, enlarged or smoothed; only the columns rows.left to rows.right of
// them can differ from what surface holds. With redraw, all of surface is
// made again, black where the picture does not cover. runs gets the
// rectangles of surface that changed (with redraw, none: all of it did),
// bytes their size in bytes.
void make(SDL_Surface* surface, const View& view, RowSpan rows, bool redraw, std::vector<SDL_Rect>& runs,
          std::size_t& bytes);

}  // namespace sdlpicture
