#pragma once

#include <optional>
#include <string_view>

#include "conversion/padded_line.h"
#include "conversion/proximity_memo.h"

namespace speedvane {

// One waypoint as the conversion produces it from a point line, for every writer of an output
// file. Texts are UTF-8 as they stand in the normalised line (no double quotes but those a
// quoted field's doubled quotes stand for), not escaped for any format; a writer escapes what
// its format needs.
//
// A line of two fields gives a bare waypoint: coordinates only. A line with a name gives a
// waypoint with name, comment when the line has one, and its Proximity; with the Always Shown
// alert type, a point with a speed tag other than 0 and -1 gives a second waypoint right after
// it, the Always Shown copy, named "<name>-<speed>" with no comment.
//
// Beside the texts, which the GPX file keeps exactly, it carries the values read from them
// once, for writers that need numbers: the coordinates, the Proximity in metres, the speed.
struct Waypoint {
    PaddedLine lat;  // as written in the list, checked to lie within -90..90
    PaddedLine lon;  // as written in the list, checked to lie within -180..180 (180 excluded)
    // Degrees: lat and lon read as numbers, when an output of the list takes numbers (the GPI
    // file); 0 otherwise.
    double latitude = 0;
    double longitude = 0;
    bool bare = false;

    // The name the GPX file shows is name_text, then, for the Always Shown copy, '-' and the
    // speed tag: "Camera@30" gives "Camera@30" and its copy "Camera-30"; "Camera@0" gives
    // "Camera".
    PaddedLine name_text;
    bool always_shown_copy = false;

    bool has_comment = false;
    PaddedLine comment;

    PaddedLine speed_tag;  // the text after the name's '@', "-1" for a name without one
    // The speed tag read as a number, in the list's units (mph or km/h), when it is above 0;
    // none without a tag, for 0 and -1. Also set on the Always Shown copy.
    std::optional<double> speed;
    // The table's answer for the speed tag: its Proximity text in metres (empty: none), that
    // text as a number, and the GPX extensions block made from it. Not set for a bare
    // waypoint.
    const Proximity* proximity = nullptr;

    // Plain: every text above is printable ASCII without '&', '<' and '>', so it needs no
    // escaping in XML.
    bool plain = false;
};

}  // namespace speedvane
