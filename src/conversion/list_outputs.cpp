#include "conversion/list_outputs.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/path_text.h"
#include "common/xml_text.h"
#include "conversion/list_file_advice.h"
#include "platform/atomic_replace.h"
#include "platform/file_identity.h"
#include "platform/kept_attributes.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

Failure is_a_folder(const std::string& name) {
    return Failure::because(FailureKind::AccessDenied,
                            "'" + name + "' is a folder, not a file: rename or move that folder");
}

}  // namespace

std::string gpx_path_for(const std::string& fname) {
    const std::size_t name_start = fname.find_last_of(kPathSeparators) + 1;  // 0: no folder
    if (name_start == fname.size()) {
        throw Failure::because(FailureKind::InvalidArgument,
                               quoted_for_message(fname) +
                                   " names no file: name the lists in that folder, not the folder");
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
      m_gpx_name(readable_file_name(file_name_in(path_from_utf8(m_gpx_path)))) {
    if (m_choices.also_gpi) {
        m_gpi_path = gpi_path_for(fname);
        m_gpi_name = readable_file_name(file_name_in(path_from_utf8(m_gpi_path)));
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
        // The list named as its output (Fixed.gpx), or a link between the two names.
        const bool same_name = path_from_utf8(m_fname) == path;
        throw Failure::because(FailureKind::InvalidArgument,
                               "'" + m_list_name + "' would be overwritten by its " + kind +
                                   " file" +
                                   (same_name ? ": give the list a name that ends in .csv"
                                              : ": copy the list into a file of its own and "
                                                "convert the copy"));
    }
    if (fs::is_directory(existing)) {
        throw is_a_folder(name);
    }
    if ((existing.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw Failure::because(
            FailureKind::AccessDenied,
            "'" + name + "' is read-only and was not replaced: make it writable or delete it");
    }
    if (platform::is_fixed_in_place(path)) {
        throw Failure::because(FailureKind::AccessDenied,
                               "'" + name + "' is immutable or append-only and cannot be replaced" +
                                   kFixedInPlaceAdvice);
    }
    if (m_choices.run != nullptr) {
        if (const std::string* earlier = m_choices.run->list_that_wrote(path)) {
            throw Failure::because(FailureKind::FileAlreadyExists,
                                   "'" + name + "' was written from '" + *earlier +
                                       "' in this run: give '" + m_list_name +
                                       "' another name and convert it again");
        }
    }
}

void ListOutputs::begin(std::size_t expected_points) {
    try {
        // One lock covers the pair: the GPI name is the GPX name with another extension.
        m_lock.emplace(path_from_utf8(m_gpx_path), m_gpx_name);
        check_target(path_from_utf8(m_gpx_path), m_gpx_name, "GPX");
        if (m_choices.also_gpi) {
            check_target(path_from_utf8(m_gpi_path), m_gpi_name, "GPI");
        }
        TemporarySweep* const sweep = m_choices.run != nullptr ? &m_choices.run->sweep() : nullptr;
        m_gpx.emplace(path_from_utf8(m_gpx_path), m_gpx_name, sweep);
        m_gpx->begin();
        if (m_choices.also_gpi) {
            m_gpi.emplace(path_from_utf8(m_gpi_path), m_gpi_name, m_choices.gpi_category,
                          m_choices.miles_per_hour, m_choices.gpi_created,
                          std::move(m_choices.gpi_icon));
            m_gpi->begin(expected_points, sweep);
        }
    } catch (const Failure& failure) {
        // A folder that takes no new file: the lock or a temporary file could not be made.
        throw with_list_file_advice(failure);
    }
}

void ListOutputs::finish() {
    if (m_gpi) {
        m_gpi->finish();
    }
    m_gpx->finish();
}

namespace {

// How one output was put in place, for its undo.
enum class Placement {
    Exchanged,  // the earlier file has the temporary file's name now
    Named,      // there was no earlier file: the temporary file took the free name
    Replaced,   // the earlier file is gone (a file system without exchanges): no undo
};

// The target may have been made immutable since begin() looked (then the rename fails with
// EPERM): that is what the user has to undo.
Failure cannot_replace(const std::string& name, const fs::path& target, int error_number) {
    return Failure::because(
        FailureKind::AccessDenied,
        "cannot replace '" + name + "': " + system_error_text(error_number) +
            (platform::is_fixed_in_place(target) ? std::string(kFixedInPlaceAdvice)
                                                 : list_file_advice(error_number)));
}

// Puts the written file in place of its target. Each step is one rename in the same folder; a
// target that turned into a folder since begin() is left as it is.
// The last file of a commit is never undone, and takes one plain rename (an exchange and
// the removal of the earlier file after it cost a large file's removal on top).
Placement place(ReplacementFile& file, const std::string& name, bool may_be_undone) {
    const fs::path& target = file.target_path();
    const fs::path& temporary = file.temporary_path();
    int error_number = 0;
    if (!may_be_undone) {
        if (platform::entry_kind_at(target, error_number) == platform::EntryKind::Folder) {
            throw is_a_folder(name);
        }
        // A folder made since is not replaced either: the rename fails (EISDIR).
        error_number = platform::replace_by_rename(temporary, target);
        if (error_number == EISDIR) {
            throw is_a_folder(name);
        }
        if (error_number != 0) {
            throw cannot_replace(name, target, error_number);
        }
        return Placement::Replaced;
    }
    // Two rounds: the target may come or go between the look and the rename.
    for (int attempt = 0; attempt < 2; ++attempt) {
        error_number = 0;
        const platform::EntryKind kind = platform::entry_kind_at(target, error_number);
        if (kind == platform::EntryKind::Folder) {
            throw is_a_folder(name);
        }
        if (kind == platform::EntryKind::Missing) {
            error_number = platform::rename_to_free_name(temporary, target);
            if (error_number == 0) {
                return Placement::Named;
            }
            if (error_number == EEXIST) {
                continue;
            }
            throw cannot_replace(name, target, error_number);
        }
        error_number = platform::exchange_names(temporary, target);
        if (error_number == 0) {
            int kind_error = 0;
            if (platform::entry_kind_at(temporary, kind_error) == platform::EntryKind::Folder) {
                platform::exchange_names(temporary, target);
                throw is_a_folder(name);
            }
            return Placement::Exchanged;
        }
        if (error_number == ENOENT) {
            continue;
        }
        if (error_number == ENOSYS || error_number == EINVAL || error_number == EOPNOTSUPP) {
            error_number = platform::replace_by_rename(temporary, target);
            if (error_number == 0) {
                return Placement::Replaced;
            }
        }
        throw cannot_replace(name, target, error_number);
    }
    throw cannot_replace(name, target, error_number != 0 ? error_number : EEXIST);
}

// Puts the earlier file back; false when that was not possible.
bool undo(ReplacementFile& file, Placement placement) noexcept {
    switch (placement) {
        case Placement::Exchanged:
            return platform::exchange_names(file.temporary_path(), file.target_path()) == 0;
        case Placement::Named:
            return platform::rename_to_free_name(file.target_path(), file.temporary_path()) == 0;
        case Placement::Replaced:
            break;
    }
    return false;
}

}  // namespace

void ListOutputs::commit() {
    struct Output {
        ReplacementFile* file;
        const std::string* name;
    };
    std::vector<Output> outputs = {{&m_gpx->file(), &m_gpx_name}};
    if (m_gpi) {
        outputs.push_back({&m_gpi->file(), &m_gpi_name});
    }
    // Both files are complete on disk: what is left is a rename in the same folder for each.
    // When the second fails, the first is put back, so that the pair is both earlier files or
    // both new ones.
    std::vector<Placement> placed;
    try {
        for (const Output& output : outputs) {
            const bool last = placed.size() + 1 == outputs.size();
            placed.push_back(place(*output.file, *output.name, !last));
        }
    } catch (const Failure& failure) {
        std::string left;
        for (std::size_t i = placed.size(); i-- > 0;) {
            if (!undo(*outputs[i].file, placed[i])) {
                left += (left.empty() ? "" : " and ") + ("'" + *outputs[i].name + "'");
            }
        }
        if (left.empty()) {
            throw;
        }
        throw failure.with_more("; " + left + " is in place and '" + m_list_name +
                                "' kept its name");
    }
    if (m_choices.run != nullptr) {
        for (const Output& output : outputs) {
            m_choices.run->record(output.file->target_path(), m_list_name);
        }
    }
    // The temporary names now hold the earlier files, or nothing: the outputs' transactions,
    // abandoned, remove them.
    m_gpi.reset();
    m_gpx.reset();
}

void ListOutputs::abandon() noexcept {
    m_gpi.reset();
    m_gpx.reset();
    m_lock.reset();
}

}  // namespace speedvane
