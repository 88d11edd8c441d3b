/*
 * Builds the start window's data panels as Qt widgets and registers every label the program later
 * writes to with the shared WindowsView under a Control id, so later updates go through
 * view_.setText rather than through widget pointers. buildWavePanel lays out the WAV header
 * captions and values and the total mean and deviation rows. buildPage lays out the source page:
 * its source and format groups are disabled with their first choice checked, and the category name
 * edits write back into the settings. showFileLabels fills the file rows that buildPage attached
 * from the run state's paths.
 */
#include "start/data_source.h"

#include "files/file_choice.h"
#include "screen_text.h"
#include "windows_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace spectral {

DataSource::DataSource(AnalysisSettings& settings, const RunState& state, WindowsView& view)
    : s_(settings), state_(state), view_(view) {}

void DataSource::buildWavePanel(QWidget* surface) {
    // Creates a label with the given geometry; calls that pass an empty rectangle leave the
    // placement to put.
    auto text = [](QWidget* parent, const QString& t, QRect where) {
        auto* l = new QLabel(t, parent);
        l->setGeometry(where);
        return l;
    };
    // The geometry given here replaces any geometry the widget already had, then the widget is
    // attached under its Control id.
    auto put = [this](Control c, QWidget* widget, QRect where) {
        widget->setGeometry(where);
        view_.attach(c, widget);
    };
    auto* wavePanel = new QGroupBox(surface);
    wavePanel->setGeometry(1170, 380, 700, 400);
    put(Control::StartWaveParametersLabel, text(wavePanel, "WAV data parameters", {10, 6, 300, 20}),
        {10, 6, 300, 20});
    // Field f sits at y = 32 + 24 * f: for f = 2 the caption and value labels are at y 80, 20
    // pixels high. The "xxxxxx" placeholders stay until their texts are set through the view.
    for (int f = 0; f < waveHeaderFieldCount; ++f) {
        put(waveHeaderCaption(f), text(wavePanel, "xxxxxx", {}), {10, 32 + 24 * f, 200, 20});
        put(waveHeaderValue(f), text(wavePanel, "xxxxxx", {}), {220, 32 + 24 * f, 200, 20});
    }
    // The statistics rows start one row step plus 6 pixels below the last header row.
    const int statsTop = 32 + 24 * waveHeaderFieldCount + 6;
    // Caption labels carry fixed text and are not attached, so nothing can address them through
    // the view.
    text(wavePanel, "Total mean", {10, statsTop, 200, 20});
    put(Control::StartTotalMeanLabel, text(wavePanel, "", {}), {220, statsTop, 200, 20});
    text(wavePanel, "Total  standard deviation", {10, statsTop + 24, 200, 20});
    put(Control::StartTotalDeviationLabel, text(wavePanel, "", {}), {220, statsTop + 24, 200, 20});
}

void DataSource::buildPage(QWidget* page) {
    auto* source = new QGroupBox("Źródło", page);
    source->setGeometry(10, 10, 300, 140);
    source->setToolTip("disc/AC converter/outer generator");
    const char* sources[] = {"dysk", "przetwornik", "generator wewnętrzny",
                             "generator j.w.  domyślne nastawy"};
    // Four choices 28 pixels apart with only the first checked; disabling the group below keeps
    // that choice fixed.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(sources[i], source);
        b->setGeometry(12, 22 + 28 * i, 280, 24);
        b->setChecked(i == 0);
    }
    source->setEnabled(false);
    auto* artificial = new QGroupBox("Parametry sztucznego sygnału", page);
    artificial->setGeometry(10, 160, 300, 60);
    artificial->setEnabled(false);
    auto* format = new QGroupBox("dysk: format danych", page);
    format->setGeometry(10, 230, 300, 80);
    format->setToolTip("Format Wave - data with 44-byte header Wave, range +-32000,\r\nWord - "
                       "obsolete, with 265-byte description header, range +-32000.");
    (new QRadioButton("Wave", format))->setGeometry(12, 22, 100, 24);
    (new QRadioButton("Word", format))->setGeometry(12, 48, 100, 24);
    format->findChildren<QRadioButton*>().first()->setChecked(true);
    format->setEnabled(false);

    // Puts a caption at x 10, then the path, size and time labels at x 150, 580 and 670 on the
    // same row, under the "size" and "modified" headings, each attached under its Control.
    auto fileRows = [&](QGroupBox* panel, int top, const char* what, FileLabels labels) {
        (new QLabel(what, panel))->setGeometry(10, top, 140, 20);
        const Control cs[] = {labels.path, labels.size, labels.time};
        const QRect at[] = {{150, top, 420, 20}, {580, top, 80, 20}, {670, top, 130, 20}};
        for (int i = 0; i < 3; ++i) {
            auto* l = new QLabel(panel);
            l->setGeometry(at[i]);
            view_.attach(cs[i], l);
        }
    };
    auto* inputs = new QGroupBox("Files paths", page);
    inputs->setGeometry(330, 10, 760, 100);
    (new QLabel("size", inputs))->setGeometry(580, 18, 80, 20);
    (new QLabel("modified", inputs))->setGeometry(670, 18, 120, 20);
    fileRows(
        inputs, 42, "wave",
        {Control::StartWavePathLabel, Control::StartWaveSizeLabel, Control::StartWaveTimeLabel});
    // The lookup finds the label because fileRows attached it just before.
    view_.widget(Control::StartWavePathLabel)->setToolTip("Acoustic speech signal");
    fileRows(
        inputs, 68, "categories",
        {Control::StartCathPathLabel, Control::StartCathSizeLabel, Control::StartCathTimeLabel});
    auto* outputs = new QGroupBox(page);
    outputs->setGeometry(330, 120, 760, 110);
    fileRows(outputs, 14, "results",
             {Control::StartResultsPathLabel, Control::StartResultsSizeLabel,
              Control::StartResultsTimeLabel});
    fileRows(outputs, 44, "report",
             {Control::StartReportPathLabel, Control::StartReportSizeLabel,
              Control::StartReportTimeLabel});
    fileRows(outputs, 74, "search results",
             {Control::StartGaussFilePathLabel, Control::StartGaussFileSizeLabel,
              Control::StartGaussFileTimeLabel});

    auto* names = new QGroupBox("Cathegory names", page);
    names->setGeometry(330, 240, 400, 150);
    for (int i = 0; i < 4; ++i) {
        (new QLabel(QString("cath %1").arg(i + 1), names))->setGeometry(12, 24 + 30 * i, 60, 20);
        auto* e = new QLineEdit(toQt(s_.categoryNames[i]), names);
        e->setGeometry(80, 22 + 30 * i, 200, 24);
        // Stores the edited name only when editing finishes (focus leaves or Enter), converted to
        // UTF-8 as in fromQt.
        connect(e, &QLineEdit::editingFinished, this,
                [this, e, i] { s_.categoryNames[i] = e->text().toStdString(); });
    }
}

void DataSource::showFileLabels() {
    const std::pair<const std::filesystem::path*, FileLabels> files[] = {
        {&state_.wavePath,
         {Control::StartWavePathLabel, Control::StartWaveSizeLabel, Control::StartWaveTimeLabel}},
        {&state_.cathPath,
         {Control::StartCathPathLabel, Control::StartCathSizeLabel, Control::StartCathTimeLabel}},
        {&state_.resultsPath,
         {Control::StartResultsPathLabel, Control::StartResultsSizeLabel,
          Control::StartResultsTimeLabel}},
        {&state_.reportPath,
         {Control::StartReportPathLabel, Control::StartReportSizeLabel,
          Control::StartReportTimeLabel}},
        {&state_.gaussPath,
         {Control::StartGaussFilePathLabel, Control::StartGaussFileSizeLabel,
          Control::StartGaussFileTimeLabel}},
    };
    // fileInfo supplies the size and time texts for each path; the path itself is shown through
    // string().
    for (const auto& [path, labels] : files) {
        const auto [size, time] = fileInfo(*path);
        view_.setText(labels.path, path->string());
        view_.setText(labels.size, size);
        view_.setText(labels.time, time);
    }
}

} // namespace spectral
