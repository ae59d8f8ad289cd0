#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QSysInfo>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/given_files.h"
#include "common/program_identity.h"
#include "ui/alert_grid.h"
#include "ui/alert_table_model.h"
#include "ui/program_icon.h"
#include "ui/qt_text.h"
#include "ui/status_box.h"
#include "ui/twips.h"
#include "window/window_choices.h"

namespace speedvane::ui {

namespace {

// The client area below the menu bar, and the places of the controls, in twips.
constexpr int kClientWidth = 9720;
constexpr int kClientHeight = 3180;

// The layout in twips is drawn for a system font of 9 points; a larger font (many desktops use
// 10 or 11 points) scales every place and size by its ratio to that, so that the window keeps
// its proportions and a fixed size of its own for each font.
constexpr double kDesignedFontPoints = 9.0;

double font_points(const QFont& font) {
    if (font.pointSizeF() > 0) {
        return font.pointSizeF();
    }
    return font.pixelSize() * 72.0 / 96.0;  // a font given in pixels, at the 96 dpi of twips
}

double layout_scale(const QFont& font) {
    return std::max(1.0, font_points(font) / kDesignedFontPoints);
}

int scaled_twips(int value, double scale) {
    return static_cast<int>(std::lround(twips(value) * scale));
}

QRect twips_rect(int left, int top, int width, int height, double scale) {
    return QRect(scaled_twips(left, scale), scaled_twips(top, scale), scaled_twips(width, scale),
                 scaled_twips(height, scale));
}

// The first row below a frame's caption, from the style and the frame's font.
int caption_bottom(const QGroupBox& frame) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    option.textAlignment = frame.alignment();
    const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &frame);
    // The first row below the caption; without a label from the style, below a line of text.
    return label.isValid() ? label.bottom() + 1 : frame.fontMetrics().height();
}

// A file address names a file of this machine without a host, with "localhost" or with this
// machine's own name; with another host it names a file elsewhere, and the file of the same
// path here would be another file.
bool names_this_machine(const QUrl& url) {
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// The local files of a drag, in its order; nothing when any of it is not a file on this
// machine (a web address, a file of another machine, a folder), since the run could only
// report it as failed.
std::optional<std::vector<std::string>> dropped_files(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !names_this_machine(url)) {
            return std::nullopt;
        }
        // The address percent-encodes the bytes of the name, whatever they are; toLocalFile()
        // would read them as UTF-8 and make a name that is not UTF-8 another name (U+FFFD for
        // each stray byte), perhaps that of another file.
        const std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        std::error_code error;
        if (path.empty() || std::filesystem::is_directory(path, error)) {
            return std::nullopt;
        }
        names.push_back(path);
    }
    return names;
}

}  // namespace

MainWindow::MainWindow(ProgramFolders folders, UserDialogs& dialogs, PointListChooser& chooser,
                       LocalClock clock, EventPump::Now pump_clock, QWidget* parent)
    : QMainWindow(parent),
      m_model({std::move(folders), dialogs, chooser, wall_clock_of(std::move(clock)),
               number_notation_of(QLocale::system()), pump_clock},
              *this) {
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

MainWindow::~MainWindow() {
    // The grid and its model read the model's table; they go before the model does.
    delete takeCentralWidget();
    delete m_table_model;
}

void MainWindow::create_controls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);

    m_frame1 = new QGroupBox(QStringLiteral("Alert Distance / Time Settings"), client);
    m_frame1->setObjectName(QStringLiteral("Frame1"));

    m_table_model = new AlertTableModel(m_model.table(), this);
    m_grid = new AlertGrid(m_frame1);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setToolTip(QStringLiteral("Alter distance / time for each speed"));
    m_grid->setModel(m_table_model);
    m_table_model->set_cell_background(m_grid->palette().brush(QPalette::ToolTipBase));
    m_grid->set_key_handler([this](std::size_t row, AlertColumn column, char16_t code) {
        m_model.grid_key(row, column, code);
    });

    m_frame2 = new QGroupBox(QStringLiteral("Status"), client);
    m_frame2->setObjectName(QStringLiteral("Frame2"));

    m_status_box = new StatusBox(m_frame2);
    m_status_box->setObjectName(QStringLiteral("Text1"));
    lay_out_controls();
}

// The places of the designed layout in twips, scaled for the window's font, and the grid and
// the status box moved down where a frame's caption needs more room than the 240 twips above
// them (a taller font, or a style that draws its captions higher); the frames and the window
// grow by as much, so that nothing overlaps. The grid's font keeps its designed ratio to the
// window's, 8.25 points beside 9.
void MainWindow::lay_out_controls() {
    const double scale = layout_scale(font());
    m_grid->follow_font(font(), scale);

    const int designed_top = scaled_twips(240, scale);
    const int content_top =
        std::max({designed_top, caption_bottom(*m_frame1), caption_bottom(*m_frame2)});
    const int grow = content_top - designed_top;

    QRect frame1 = twips_rect(60, 60, 4815, 3075, scale);
    QRect frame2 = twips_rect(4980, 60, 4695, 3075, scale);
    QRect grid = twips_rect(120, 240, 4635, 2715, scale);
    QRect text = twips_rect(120, 240, 4455, 2655, scale);
    frame1.setHeight(frame1.height() + grow);
    frame2.setHeight(frame2.height() + grow);
    grid.moveTop(content_top);
    text.moveTop(content_top);

    m_frame1->setGeometry(frame1);
    m_grid->setGeometry(grid);
    m_frame2->setGeometry(frame2);
    m_status_box->setGeometry(text);
    centralWidget()->setFixedSize(scaled_twips(kClientWidth, scale),
                                  scaled_twips(kClientHeight, scale) + grow);
    m_grid->fit_columns();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        m_grid != nullptr) {
        lay_out_controls();
    }
}

QAction* MainWindow::add_item(QMenu* menu, WindowCommand command, const char* name,
                              const char* text, const QKeySequence& shortcut) {
    // text carries its access key after "&"; the caption shown is the text without it.
    QAction* item = menu->addAction(QString::fromLatin1(text));
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    // Check marks are set from the model, never by Qt's toggling alone: choosing the checked
    // item keeps it checked, and a command answered No leaves the marks as they were.
    item->setCheckable(is_checkable(command));
    connect(item, &QAction::triggered, this, [this, command] { m_model.invoke(command); });
    m_items[command] = item;
    return item;
}

void MainWindow::create_menus() {
    // Access keys on every title and item; the usual shortcuts for open, save and quit.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menu_file"));
    add_item(file, WindowCommand::SelectAndConvert, "menu_select_convert",
             "&Select and Convert Files", QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator()->setObjectName(QStringLiteral("menu_spacer2"));
    add_item(file, WindowCommand::SaveValues, "menu_save_values", "Save &Values",
             QKeySequence(Qt::CTRL | Qt::Key_S));
    add_item(file, WindowCommand::AlsoWriteGpi, "menu_also_gpi", "Also Write &GPI");
    add_item(file, WindowCommand::AlsoSendToUnit, "menu_also_send", "Also Send to GPS &Unit");
    file->addSeparator()->setObjectName(QStringLiteral("menu_spacer1"));
    add_item(file, WindowCommand::Exit, "menu_exit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* units = menuBar()->addMenu(QStringLiteral("&Units"));
    units->setObjectName(QStringLiteral("menu_units"));
    add_item(units, WindowCommand::Mph, "menu_mph", "&MPH");
    add_item(units, WindowCommand::Kph, "menu_kph", "&KPH");

    QMenu* alert_type = menuBar()->addMenu(QStringLiteral("&Alert Type"));
    alert_type->setObjectName(QStringLiteral("menu_alert_type"));
    add_item(alert_type, WindowCommand::AlertStandard, "menu_alert_standard", "&Standard");
    add_item(alert_type, WindowCommand::AlertAlways, "menu_alert_always", "&Always Shown");

    QMenu* about = menuBar()->addMenu(QStringLiteral("A&bout"));
    about->setObjectName(QStringLiteral("menu_about"));
    add_item(about, WindowCommand::About, "menu_aboutSpeedvane", "&About Speedvane");

    check_marks_changed();
}

void MainWindow::form_load() {
    m_model.start_up();
    show();
    // A box centres itself over the window it belongs to, so the start-up boxes and a run of
    // given files wait until the window is on the screen: where a window manager places the
    // window, only its first exposure tells that the place is known.
    if (windowHandle()->isExposed()) {
        QMetaObject::invokeMethod(
            this, [this] { m_model.window_shown(); }, Qt::QueuedConnection);
    } else {
        windowHandle()->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { m_model.window_shown(); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_model.request_close()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (m_model.accepts_files() && dropped_files(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (m_model.accepts_files()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto names = dropped_files(event->mimeData());
    if (names && m_model.convert_files(cli::files_named(*names))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::status_line_added(const std::string& line) {
    m_status_box->append_line(line);
}

void MainWindow::check_marks_changed() {
    for (const auto& [command, item] : m_items) {
        if (item->isCheckable()) {
            item->setChecked(m_model.is_checked(command));
        }
    }
}

void MainWindow::run_state_changed(RunState state) {
    for (const auto& [command, item] : m_items) {
        item->setEnabled(m_model.is_enabled(command));
    }
    if (state == RunState::Converting || state == RunState::CloseHeld) {
        m_stop_watch.start();
    } else {
        m_stop_watch.stop();
    }
}

void MainWindow::table_reloaded() {
    m_table_model->table_reloaded();
    m_grid->apply_column_layout(*m_table_model);
    if (m_table_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_table_model->index(0, 0));
    }
}

void MainWindow::cells_changed() {
    m_table_model->cells_changed();
}

void MainWindow::grid_enabled_changed(bool enabled) {
    m_grid->setEnabled(enabled);
}

void MainWindow::caption_changed(const std::string& caption) {
    setWindowTitle(to_qstring(caption));
}

void MainWindow::handle_pending_events() {
    QCoreApplication::processEvents();
}

void MainWindow::call_soon(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void MainWindow::close_window() {
    close();
}

}  // namespace speedvane::ui
