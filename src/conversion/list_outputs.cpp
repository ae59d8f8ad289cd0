#include "conversion/list_outputs.h"

#include <filesystem>
#include <system_error>

#include "common/failure.h"
#include "common/file_descriptor.h"
#include "common/file_names.h"
#include "common/path_text.h"
#include "common/xml_text.h"
#include "platform/kept_attributes.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

// A file that no rename may replace: immutable or append-only (chattr +i, +a).
bool is_fixed_in_place(const fs::path& path) {
    int error_number = 0;
    const FileDescriptor file(platform::open_entry_no_follow(path, error_number));
    return file && platform::is_fixed_in_place(file.get());
}

}  // namespace

std::string gpx_path_for(const std::string& fname) {
    const std::size_t name_start = fname.find_last_of(kPathSeparators) + 1;  // 0: no folder
    if (name_start == fname.size()) {
        throw Failure(FailureKind::InvalidArgument,
                      "Invalid argument: " + quoted_for_message(fname) + " names no file");
    }
    // Walk back four UTF-8 characters: a continuation byte (10xxxxxx) belongs to the one before.
    std::size_t end = fname.size();
    for (int characters = 0; characters < 4 && end > name_start; ++characters) {
        --end;
        while (end > name_start && (static_cast<unsigned char>(fname[end]) & 0xC0u) == 0x80u) {
            --end;
        }
    }
    if (end <= name_start) {
        // A name of four characters or fewer: the GPX file stays in the list's folder.
        return fname + ".gpx";
    }
    return fname.substr(0, end) + ".gpx";
}

std::string gpi_path_for(const std::string& fname) {
    std::string path = gpx_path_for(fname);
    path.replace(path.size() - 4, 4, ".gpi");
    return path;
}

ListOutputs::ListOutputs(const std::string& fname, std::string list_name, OutputChoices choices)
    : m_fname(fname),
      m_list_name(std::move(list_name)),
      m_choices(std::move(choices)),
      m_gpx_path(gpx_path_for(fname)),
      m_gpx_name(readable_file_name(file_name_of(m_gpx_path))) {
    if (m_choices.also_gpi) {
        m_gpi_path = gpi_path_for(fname);
        m_gpi_name = readable_file_name(file_name_of(m_gpi_path));
    }
}

ListOutputs::~ListOutputs() {
    abandon();
}

void ListOutputs::check_target(const fs::path& path, const std::string& name,
                               const char* kind) const {
    std::error_code ec;
    const fs::file_status existing = fs::status(path, ec);
    if (!fs::exists(existing)) {
        return;
    }
    // Compared as files: a link to the list, or a second name of it, is the list too.
    if (fs::equivalent(path_from_utf8(m_fname), path, ec) && !ec) {
        throw Failure(FailureKind::InvalidArgument, "Invalid argument: '" + m_list_name +
                                                        "' would be overwritten by its " + kind +
                                                        " file");
    }
    if (fs::is_directory(existing)) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + name + "' is a folder, not a file");
    }
    if ((existing.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + name + "' is read-only and was not replaced");
    }
    if (is_fixed_in_place(path)) {
        throw Failure(
            FailureKind::AccessDenied,
            "Access denied: '" + name + "' is immutable or append-only and cannot be replaced");
    }
    if (m_choices.run != nullptr) {
        if (const std::string* earlier = m_choices.run->list_that_wrote(path)) {
            throw Failure(FailureKind::FileAlreadyExists, "File already exists: '" + name +
                                                              "' was written from '" + *earlier +
                                                              "' in this run");
        }
    }
}

void ListOutputs::begin(std::size_t expected_points) {
    // One lock covers the pair: the GPI name is the GPX name with another extension.
    m_lock.emplace(path_from_utf8(m_gpx_path), m_gpx_name);
    check_target(path_from_utf8(m_gpx_path), m_gpx_name, "GPX");
    if (m_choices.also_gpi) {
        check_target(path_from_utf8(m_gpi_path), m_gpi_name, "GPI");
    }
    m_gpx.emplace(path_from_utf8(m_gpx_path), m_gpx_name);
    m_gpx->begin();
    if (m_choices.also_gpi) {
        m_gpi.emplace(path_from_utf8(m_gpi_path), m_gpi_name, m_choices.gpi_category,
                      m_choices.miles_per_hour, m_choices.gpi_created);
        m_gpi->begin(expected_points);
    }
}

void ListOutputs::finish() {
    if (m_gpi) {
        m_gpi->finish();
    }
    m_gpx->finish();
}

void ListOutputs::commit() {
    m_gpx->file().commit(/*durable=*/false);
    if (m_gpi) {
        try {
            m_gpi->file().commit(/*durable=*/false);
        } catch (const Failure& failure) {
            throw Failure(failure.kind(), failure.description() + "; '" + m_gpx_name +
                                              "' is in place and '" + m_list_name +
                                              "' kept its name");
        }
    }
    if (m_choices.run != nullptr) {
        m_choices.run->record(path_from_utf8(m_gpx_path), m_list_name);
        if (m_gpi) {
            m_choices.run->record(path_from_utf8(m_gpi_path), m_list_name);
        }
    }
    m_gpi.reset();
    m_gpx.reset();
}

void ListOutputs::abandon() noexcept {
    m_gpi.reset();
    m_gpx.reset();
    m_lock.reset();
}

}  // namespace speedvane
