#pragma once

// The window's part of a conversion for the benchmark drivers, without a window: messages go
// to standard error, the status line is kept, and the event pump only counts its turns (the
// cost of the window's own pump is measured by the window's timing run).

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "alerts/alert_table.h"
#include "common/user_dialogs.h"
#include "conversion/conversion_host.h"

namespace speedvane::bench {

class ConsoleDialogs : public UserDialogs {
  public:
    bool ask_yes_no(const std::string& question) override {
        std::cerr << "question: " << question << '\n';
        return false;
    }
    void show_message(const std::string& text, const std::string& title, MessageIcon) override {
        std::cerr << title << ": " << text << '\n';
    }
};

class BenchHost : public ConversionHost {
  public:
    BenchHost(bool mph, bool always, bool gpi = false) : m_mph(mph), m_always(always), m_gpi(gpi) {}

    bool miles_per_hour() const override { return m_mph; }
    bool always_shown() const override { return m_always; }
    bool also_write_gpi() const override { return m_gpi; }
    std::filesystem::path delivered_gpi_icon() const override { return gpi_icon; }
    const AlertTable& alert_table() const override { return table; }
    NumberNotation number_notation() const override { return NumberNotation::period(); }
    void status(const std::string& txt) override { status_line = txt; }
    void process_events(const ConversionProgress&) override { ++turns; }
    UserDialogs& dialogs() override { return m_dialogs; }

    AlertTable table;
    std::filesystem::path gpi_icon;
    std::string status_line;
    std::uint64_t turns = 0;

  private:
    bool m_mph;
    bool m_always;
    bool m_gpi;
    ConsoleDialogs m_dialogs;
};

}  // namespace speedvane::bench
