#pragma once

#include <cstdint>
#include <string>

#include "conversion/conversion_host.h"
#include "conversion/list_outputs.h"
#include "conversion/outputs_of_run.h"

namespace speedvane {

inline constexpr const char* kConversionErrorTitle = "An error has occured";

// Converts the point list fname (file title ftitle) into its GPX file (and, with Also Write
// GPI, its GPI file), logs "Converted '<ftitle>' - <lines> Items" and renames the list to
// fname + ".old". The outputs are written to temporary files and replace their earlier files
// only when complete (ListOutputs), so a failure leaves them as they were; the point list is
// renamed only after its outputs are in place. The list is locked against a second conversion
// and must stay the file it was when opened (PointListFiles). Messages show file names in
// their readable form (readable_file_name). run: the outputs of the lists converted before in
// the same batch run, which this list must not replace. Throws a Failure describing what went
// wrong; returns the number of lines read.
std::uint64_t convert_point_list(const std::string& fname, const std::string& ftitle,
                                 ConversionHost& host, OutputsOfRun* run = nullptr);

// convert_point_list for the window: a failure is logged in the status box ("Not converted
// 'Bad.csv': Invalid latitude in line 2") and shown in one message box, "Error : " and its
// description, titled "An error has occured", with the critical icon. Always returns; true
// when the list converted.
bool convert(const std::string& fname, const std::string& ftitle, ConversionHost& host,
             OutputsOfRun* run = nullptr);

}  // namespace speedvane
