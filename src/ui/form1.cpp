#include "ui/form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <optional>

#include "alerts/alert_table_commands.h"
#include "alerts/table_editing.h"
#include "cli/given_files.h"
#include "common/program_identity.h"
#include "settings/settings_file.h"
#include "ui/about_box.h"
#include "ui/alert_grid.h"
#include "ui/alert_table_model.h"
#include "ui/point_list_chooser.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/status_box.h"
#include "ui/twips.h"

namespace speedvane::ui {

namespace {

// The client area below the menu bar, and the places of the controls, in twips.
constexpr int kClientWidth = 9720;
constexpr int kClientHeight = 3180;

QRect twips_rect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// The local files of a drag, in its order; nothing when any of it is not a file on this
// machine (a web address, a folder), since the run could only report it as failed.
std::optional<std::vector<std::string>> dropped_files(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty() || QFileInfo(path).isDir()) {
            return std::nullopt;
        }
        names.push_back(QFile::encodeName(path).toStdString());
    }
    return names;
}

}  // namespace

Form1::Form1(ProgramFolders folders, UserDialogs& dialogs, PointListChooser& chooser,
             LocalClock clock, EventPump::Now pump_clock, QWidget* parent)
    : QMainWindow(parent),
      m_folders(std::move(folders)),
      m_dialogs(dialogs),
      m_chooser(chooser),
      m_clock(std::move(clock)),
      m_notation(number_notation_of(QLocale::system())),
      m_startup_messages(dialogs),
      m_pump(pump_clock) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowIcon(program_icon());
    // A fixed border with a close box only: no minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    create_controls();
    create_menus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setAcceptDrops(true);
}

Form1::~Form1() {
    // The grid and its model read m_table; they go before the window's own members do.
    delete takeCentralWidget();
    delete m_model;
}

void Form1::create_controls() {
    auto* client = new QWidget(this);
    client->setFixedSize(twips(kClientWidth), twips(kClientHeight));
    setCentralWidget(client);

    m_frame1 = new QGroupBox(QStringLiteral("Alert Distance / Time Settings"), client);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(twips_rect(60, 60, 4815, 3075));

    m_model = new AlertTableModel(m_table, this);
    m_grid = new AlertGrid(m_frame1);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setGeometry(twips_rect(120, 240, 4635, 2715));
    m_grid->setToolTip(QStringLiteral("Alter distance / time for each speed"));
    m_grid->setModel(m_model);
    m_model->set_cell_background(m_grid->palette().brush(QPalette::ToolTipBase));
    m_grid->set_key_handler([this](std::size_t row, AlertColumn column, char16_t code) {
        grid_key(row, column, code);
    });

    m_frame2 = new QGroupBox(QStringLiteral("Status"), client);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(twips_rect(4980, 60, 4695, 3075));

    m_status_box = new StatusBox(m_frame2);
    m_status_box->setObjectName(QStringLiteral("Text1"));
    m_status_box->setGeometry(twips_rect(120, 240, 4455, 2655));
}

QAction* Form1::add_item(QMenu* menu, const char* name, const char* text,
                         const QKeySequence& shortcut) {
    // text carries its access key after "&"; the caption shown is the text without it.
    QAction* item = menu->addAction(QString::fromLatin1(text));
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    return item;
}

void Form1::create_menus() {
    // Access keys on every title and item; the usual shortcuts for open, save and quit.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menu_file"));
    m_select_convert = add_item(file, "menu_select_convert", "&Select and Convert Files",
                                QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator()->setObjectName(QStringLiteral("menu_spacer2"));
    m_save_values =
        add_item(file, "menu_save_values", "Save &Values", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_also_gpi = add_item(file, "menu_also_gpi", "Also Write &GPI");
    file->addSeparator()->setObjectName(QStringLiteral("menu_spacer1"));
    m_exit = add_item(file, "menu_exit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* units = menuBar()->addMenu(QStringLiteral("&Units"));
    units->setObjectName(QStringLiteral("menu_units"));
    m_mph = add_item(units, "menu_mph", "&MPH");
    m_kph = add_item(units, "menu_kph", "&KPH");

    QMenu* alert_type = menuBar()->addMenu(QStringLiteral("&Alert Type"));
    alert_type->setObjectName(QStringLiteral("menu_alert_type"));
    m_alert_standard = add_item(alert_type, "menu_alert_standard", "&Standard");
    m_alert_always = add_item(alert_type, "menu_alert_always", "&Always Shown");

    QMenu* about = menuBar()->addMenu(QStringLiteral("A&bout"));
    about->setObjectName(QStringLiteral("menu_about"));
    m_about = add_item(about, "menu_aboutSpeedvane", "&About Speedvane");

    // Check marks are set by the window from its state, never by Qt's toggling alone: choosing
    // the checked item keeps it checked, and a command answered No leaves the marks as they were.
    for (QAction* item : {m_mph, m_kph, m_alert_standard, m_alert_always, m_also_gpi}) {
        item->setCheckable(true);
    }
    sync_check_marks();

    connect(m_select_convert, &QAction::triggered, this, [this] { select_and_convert(); });
    connect(m_save_values, &QAction::triggered, this, [this] { save_values_command(); });
    connect(m_also_gpi, &QAction::triggered, this, [this] { toggle_also_gpi(); });
    connect(m_exit, &QAction::triggered, this, [this] { close(); });
    connect(m_mph, &QAction::triggered, this, [this] { switch_units("mph"); });
    connect(m_kph, &QAction::triggered, this, [this] { switch_units("kph"); });
    connect(m_alert_standard, &QAction::triggered, this, [this] { choose_alert_type(false); });
    connect(m_alert_always, &QAction::triggered, this, [this] { choose_alert_type(true); });
    connect(m_about, &QAction::triggered, this, [this] { show_about(); });
}

void Form1::sync_check_marks() {
    m_mph->setChecked(m_settings.menu_mph);
    m_kph->setChecked(m_settings.menu_kph);
    m_alert_standard->setChecked(m_settings.menu_alert_standard);
    m_alert_always->setChecked(m_settings.menu_alert_always);
    m_also_gpi->setChecked(m_settings.menu_also_gpi);
}

void Form1::form_load() {
    m_settings.units = "mph";
    load_settings(m_folders, m_settings);
    sync_check_marks();
    status(std::string(kProgramTitle) + " " + attribution_notice());
    status("");
    populate_Grid(m_startup_messages);
    show();
    if (!m_startup_messages.empty()) {
        m_startup_messages_pending = true;
        // A box centres itself over the window it belongs to, so it waits until the window is
        // on the screen: where a window manager places the window, only its first exposure
        // tells that the place is known.
        windowHandle()->installEventFilter(this);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &Form1::show_startup_messages, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::show_startup_messages() {
    m_startup_messages.show_all();
    m_startup_messages_pending = false;
    if (m_run_after_startup) {
        m_run_after_startup = false;
        run_batch(std::exchange(m_files_after_startup, {}));
    }
}

void Form1::populate_Grid(UserDialogs& dialogs) {
    populate_table(m_folders, m_settings.units, m_table, m_unsaved_edits, dialogs);
    m_model->table_reloaded();
    m_grid->apply_column_layout(*m_model);
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, 0));
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    if (m_run_under_way) {
        // Closing now would end the program in the middle of a file; the run finishes first.
        event->ignore();
        if (!m_close_held) {
            m_close_held = true;
            status("The window will close when the conversion has finished.");
        }
        return;
    }
    const bool close_it =
        !m_unsaved_edits ||
        m_dialogs.ask_yes_no("You have unsaved edits - are you sure you want to exit?");
    save_settings(m_folders, m_settings);
    if (close_it) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Form1::set_run_commands_enabled(bool enabled) {
    // A second run would nest inside the first, and a units switch in the middle of a file
    // would read km/h distances as feet.
    m_select_convert->setEnabled(enabled);
    m_mph->setEnabled(enabled);
    m_kph->setEnabled(enabled);
}

void Form1::select_and_convert() {
    if (m_run_under_way) {
        return;
    }
    begin_run();
    run_batch({});
}

bool Form1::convert_files(std::vector<ChosenFile> files) {
    if (m_run_under_way || files.empty()) {
        return false;
    }
    begin_run();
    // Not inside the event at hand: a drop would keep its source waiting for the whole run.
    QMetaObject::invokeMethod(
        this, [this, files = std::move(files)]() mutable { run_batch(std::move(files)); },
        Qt::QueuedConnection);
    return true;
}

void Form1::begin_run() {
    m_run_under_way = true;
    set_run_commands_enabled(false);
}

void Form1::run_batch(std::vector<ChosenFile> files) {
    if (m_startup_messages_pending) {
        // A start-up box is open; its event loop must not run the batch underneath it.
        m_files_after_startup = std::move(files);
        m_run_after_startup = true;
        return;
    }
    m_given_files = std::move(files);
    m_pump.begin_run();
    start(*this);
    m_given_files.clear();
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    set_run_commands_enabled(true);
    m_run_under_way = false;
    if (m_close_held) {
        m_close_held = false;
        close();
    }
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_run_under_way && dropped_files(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_run_under_way) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const auto names = dropped_files(event->mimeData());
    if (names && convert_files(cli::files_named(*names))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void Form1::save_values_command() {
    save_values(m_folders, m_settings.units, m_table, m_unsaved_edits, m_dialogs);
}

void Form1::switch_units(const std::string& chosen) {
    if (m_unsaved_edits &&
        !m_dialogs.ask_yes_no("You have unsaved edits - do you want to swap units?")) {
        sync_check_marks();
        return;
    }
    m_settings.menu_mph = chosen == "mph";
    m_settings.menu_kph = chosen == "kph";
    sync_check_marks();
    m_settings.units = chosen;
    populate_Grid(m_dialogs);
}

void Form1::choose_alert_type(bool always_shown) {
    m_settings.menu_alert_always = always_shown;
    m_settings.menu_alert_standard = !always_shown;
    sync_check_marks();
}

void Form1::toggle_also_gpi() {
    m_settings.menu_also_gpi = !m_settings.menu_also_gpi;
    sync_check_marks();
}

void Form1::show_about() {
    m_dialogs.show_message(about_text(), kAboutTitle, MessageIcon::Information);
}

void Form1::grid_key(std::size_t row, AlertColumn column, char16_t code) {
    handle_grid_key(m_table, m_settings.units, row, column, code, m_unsaved_edits);
    m_model->cells_changed();
}

void Form1::status(const std::string& txt) {
    m_status_box->append_line(txt);
}

void Form1::process_events(const ConversionProgress& progress) {
    const EventPump::Offer offer = m_pump.after_line(progress);
    if (offer.turn_due) {
        take_turn(offer, progress);
    }
}

void Form1::take_turn(const EventPump::Offer& offer, const ConversionProgress& progress) {
    if (offer.percent != EventPump::kNoProgress) {
        setWindowTitle(QString::fromLatin1(kProgramTitle) + QStringLiteral(" - ") +
                       to_qstring(progress.ftitle) + QLatin1Char(' ') +
                       QString::number(offer.percent) + QLatin1Char('%'));
    } else {
        setWindowTitle(QString::fromLatin1(kProgramTitle));
    }
    QCoreApplication::processEvents();
    m_pump.turn_done();
}

std::vector<ChosenFile> Form1::choose_point_lists() {
    if (!m_given_files.empty()) {
        return std::exchange(m_given_files, {});
    }
    return m_chooser.choose_point_lists(this);
}

void Form1::set_grid_enabled(bool enabled) {
    m_grid->setEnabled(enabled);
}

std::chrono::system_clock::time_point Form1::gpi_creation_time() const {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(m_clock().toSecsSinceEpoch()));
}

std::string Form1::local_date_time_text() {
    return date_time_text(m_clock(), QLocale::system());
}

}  // namespace speedvane::ui
