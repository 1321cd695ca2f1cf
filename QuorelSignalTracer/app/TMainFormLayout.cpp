// The replay window's widgets and their wiring.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "TDravinolLogo.h"
#include "TGraphPaintBox.h"
#include "TLogForm.h"
#include "TMainForm.h"
#include "TPlaySpeedEditBox.h"

namespace qst {

namespace {

constexpr int kMinRightPanelWidth = 80;
constexpr int kMinChartHeight = 100;
// Stretch factors of the right splitter: when it is resized, the change in height is shared 45 to
// 55 between the chart and the satellite map.
constexpr int kChartShare = 45;
constexpr int kMapShare = 55;
// Stretch factors of the main splitter: a change in width goes 62 to 38 to the road map column and
// the right panel.
constexpr int kRoadMapShare = 62;
constexpr int kRightShare = 38;
constexpr int kSpeedBoxWidth = 64;
constexpr int kPositionWidth = 72;
constexpr int kLayoutGap = 4;
constexpr int kFileNameWidth = 150;
constexpr int kDateEditPadding = 12;
// Starting sizes in pixels; setSizes keeps only their ratio when the space differs, so 540 and 360
// give the road map 60 percent of the width at first.
constexpr int kRoadMapWidth = 540;
constexpr int kRightPanelWidth = 360;
constexpr int kChartHeight = 170;
constexpr int kSatelliteHeight = 190;

// A read-only edit still lets the user select and copy its text; ClickFocus keeps it out of the
// Tab order while a click can still focus it.
QLineEdit* ReadOnlyEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// A check box that shows a state and takes no clicks.
QCheckBox* ReadOnlyCheck(const QString& name, const QString& text, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    // Clicks pass through to what lies beneath and NoFocus stops the space bar, so only setChecked
    // from code changes the box.
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// Only Play, Pause and Stop are made checkable; with autoRaise off every button's frame stays
// drawn.
QToolButton* Button(const QString& name, const QString& text, QWidget* parent, bool checkable = false) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

// Builds the command bar, then fills Central by calling the three other builders, so this is the
// entry point for the window's whole layout.
void TMainForm::BuildCommandBar(QWidget* Central) {
    auto* bar = new QToolBar("Commands", this);
    bar->setObjectName("CommandBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    // With the two lines above, the bar cannot be moved, floated or hidden from the window's
    // context menu.
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);

    fFileNameEdit = ReadOnlyEdit("FileNameEdit", bar);
    fFileNameEdit->setPlaceholderText("Please open QPJ files...");
    fFileNameEdit->setToolTip("Please open QPJ files...");
    fFileNameEdit->setMinimumWidth(kFileNameWidth);
    bar->addWidget(fFileNameEdit);
    fOpenBtn = Button("OpenBtn", "Open", bar);
    bar->addWidget(fOpenBtn);
    bar->addSeparator();
    fPlayBtn = Button("PlayBtn", "Play", bar, true);
    fPauseBtn = Button("PauseBtn", "Pause", bar, true);
    fStopBtn = Button("StopBtn", "Stop", bar, true);
    // The exclusive group keeps one of Play, Pause and Stop checked, so the three show a single
    // replay state; clicking the checked one does not uncheck it.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QAbstractButton* b : {fPlayBtn, fPauseBtn, fStopBtn}) {
        group->addButton(b);
        bar->addWidget(b);
        b->setEnabled(false);
    }
    // Stop starts checked, so the group shows the stopped state while all three are still
    // disabled.
    fStopBtn->setChecked(true);
    bar->addSeparator();
    auto* speedLabel = new QLabel("Play Speed X ", bar);
    bar->addWidget(speedLabel);
    fPlaySpeedEditBox = new TPlaySpeedEditBox(bar);
    fPlaySpeedEditBox->setObjectName("PlaySpeedEditBox");
    // Range and decimals come before the value: a QDoubleSpinBox starts at 0 to 99.99 with two
    // decimals, and setValue would clamp and round the default to those.
    fPlaySpeedEditBox->setRange(kMinPlaySpeed, kMaxPlaySpeed);
    fPlaySpeedEditBox->setSingleStep(kPlaySpeedStep);
    fPlaySpeedEditBox->setDecimals(kPlaySpeedDecimals);
    fPlaySpeedEditBox->setValue(kDefaultPlaySpeed);
    fPlaySpeedEditBox->setFocusPolicy(Qt::StrongFocus);
    fPlaySpeedEditBox->setFixedWidth(kSpeedBoxWidth);
    // The form's eventFilter sees the box's events before the box does.
    fPlaySpeedEditBox->installEventFilter(this);
    bar->addWidget(fPlaySpeedEditBox);
    fLoopCheckBox = new QCheckBox("Loop", bar);
    fLoopCheckBox->setObjectName("LoopCheckBox");
    bar->addWidget(fLoopCheckBox);
    fCleanBtn = Button("CleanBtn", "Clean", bar);
    fSaveToCSVBtn = Button("SaveToCSVBtn", "Save to CSV", bar);
    fCleanBtn->setEnabled(false);
    fSaveToCSVBtn->setEnabled(false);
    bar->addWidget(fCleanBtn);
    bar->addWidget(fSaveToCSVBtn);
    // The expanding spacer takes all spare width, pushing the Log action and the logo to the right
    // end.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    fLogAction = bar->addAction("Log");
    fLogAction->setObjectName("LogAction");
    fLogAction->setToolTip("Show the log window");
    fLogo = new TDravinolLogo(bar);
    fLogo->setObjectName("DravinolLogoImage");
    bar->addWidget(fLogo);

    connect(fOpenBtn, &QAbstractButton::clicked, this, &TMainForm::OpenBtnClick);
    connect(fPlayBtn, &QAbstractButton::clicked, this, &TMainForm::PlayBtnClick);
    connect(fPauseBtn, &QAbstractButton::clicked, this, &TMainForm::PauseBtnClick);
    connect(fStopBtn, &QAbstractButton::clicked, this, &TMainForm::StopBtnClick);
    // valueChanged fires for each accepted value while the user types, editingFinished once on
    // Enter or when focus leaves.
    connect(fPlaySpeedEditBox, &QDoubleSpinBox::valueChanged, this, &TMainForm::PlaySpeedEditBoxChange);
    connect(fPlaySpeedEditBox, &QDoubleSpinBox::editingFinished, this, &TMainForm::PlaySpeedEditBoxExit);
    connect(fCleanBtn, &QAbstractButton::clicked, this, &TMainForm::CleanBtnClick);
    connect(fSaveToCSVBtn, &QAbstractButton::clicked, this, &TMainForm::SaveToCSVBtnClick);
    connect(fLogAction, &QAction::triggered, this, &TMainForm::LogButtonClick);
    connect(fLogo, &TDravinolLogo::Clicked, this, &TMainForm::DravinolLogoImageClick);
    // Without a log form the Log action simply stays visible.
    if (fLogForm != nullptr) {
        // The button shows the log window; while it is shown the button is away.
        connect(fLogForm, &TLogForm::VisibilityChanged, this, [this](bool shown) { fLogAction->setVisible(!shown); });
    }

    // The map area has stretch 1, so it takes all spare height; header and field panels keep their
    // preferred heights.
    auto* column = new QVBoxLayout(Central);
    column->setContentsMargins(kLayoutGap, kLayoutGap, kLayoutGap, 0);
    column->setSpacing(kLayoutGap);
    column->addWidget(BuildHeaderPanel());
    column->addWidget(BuildMapArea(), 1);
    column->addWidget(BuildFieldPanel());
}

QWidget* TMainForm::BuildHeaderPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("HeaderPanel");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // Adds a label and a read-only edit, storing the edit in the member passed by reference;
    // stretches 1, 4, 2 and 2 give the IQ file name four times the version's share of spare width.
    auto add = [&](const QString& label, QLineEdit*& edit, const QString& name, int stretch) {
        row->addWidget(new QLabel(label, panel));
        edit = ReadOnlyEdit(name, panel);
        row->addWidget(edit, stretch);
    };
    add("Version : ", fVersionEdit, "VersionEdit", 1);
    add("IQ File : ", fIQFileNameEdit, "IQFileNameEdit", 4);
    add("IQ Rate : ", fIQRateEdit, "IQRateEdit", 2);
    add("Center Freq : ", fCenterFreqEdit, "CenterFreqEdit", 2);
    fTrackingCheckBox = ReadOnlyCheck("TrackingCheckBox", "Tracking", panel);
    fAGCCheckBox = ReadOnlyCheck("AGCCheckBox", "AGC", panel);
    row->addWidget(fTrackingCheckBox);
    row->addWidget(fAGCCheckBox);
    return panel;
}

// Reads fRoadMap and fSatelliteMap, which must already exist; their widgets are moved into the
// splitters.
QWidget* TMainForm::BuildMapArea() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("MapArea");
    split->setChildrenCollapsible(false);

    auto* left = new QWidget(split);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(kLayoutGap);
    QWidget* road = fRoadMap->Widget();
    road->setObjectName("WebGMaps1");
    road->setParent(left);
    leftColumn->addWidget(road, 1);
    auto* positionRow = new QHBoxLayout();
    fDataPositionEdit = new QSpinBox(left);
    fDataPositionEdit->setObjectName("DataPositionEdit");
    // Position box and slider start disabled with single-value ranges, the box counting from 1 and
    // the slider from 0.
    fDataPositionEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    fDataPositionEdit->setRange(1, 1);
    fDataPositionEdit->setEnabled(false);
    fDataPositionEdit->setFixedWidth(kPositionWidth);
    fDataPositionEdit->setAlignment(Qt::AlignRight);
    fTrackBar = new QSlider(Qt::Horizontal, left);
    fTrackBar->setObjectName("TrackBar");
    fTrackBar->setTickPosition(QSlider::NoTicks);
    fTrackBar->setRange(0, 0);
    fTrackBar->setEnabled(false);
    fTrackBar->installEventFilter(this);
    positionRow->addWidget(fDataPositionEdit);
    positionRow->addWidget(fTrackBar, 1);
    leftColumn->addLayout(positionRow);

    fRightSplitter = new QSplitter(Qt::Vertical, split);
    fRightSplitter->setObjectName("RightPanel");
    fRightSplitter->setMinimumWidth(kMinRightPanelWidth);
    fRightSplitter->setChildrenCollapsible(false);
    fGraphPaintBox = new TGraphPaintBox(fRightSplitter);
    fGraphPaintBox->setObjectName("GraphPaintBox");
    fGraphPaintBox->setMinimumHeight(kMinChartHeight);
    QWidget* satellite = fSatelliteMap->Widget();
    satellite->setObjectName("WebGMaps2");
    fRightSplitter->addWidget(fGraphPaintBox);
    fRightSplitter->addWidget(satellite);
    fRightSplitter->setStretchFactor(0, kChartShare);
    fRightSplitter->setStretchFactor(1, kMapShare);
    split->setStretchFactor(0, kRoadMapShare);
    split->setStretchFactor(1, kRightShare);
    // Starting split 540:360 across and 170:190 down; the stretch factors above govern later
    // resizes.
    split->setSizes({kRoadMapWidth, kRightPanelWidth});
    fRightSplitter->setSizes({kChartHeight, kSatelliteHeight});

    // valueChanged fires on setValue from code as well as on user moves, so both slots run in
    // either case.
    connect(fTrackBar, &QSlider::valueChanged, this, &TMainForm::TrackBarChange);
    connect(fDataPositionEdit, &QSpinBox::valueChanged, this, &TMainForm::DataPositionEditChange);
    connect(fGraphPaintBox, &TGraphPaintBox::ChartMouse, this, &TMainForm::GraphPaintBoxMouseMove);
    return split;
}

// Seven captioned edits, four to a row, each field taking a label column and an edit column.
QWidget* TMainForm::BuildFieldPanel() {
    auto* panel = new QGroupBox(this);
    panel->setObjectName("FieldPanel");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(kLayoutGap * 2, kLayoutGap, kLayoutGap * 2, kLayoutGap);
    struct Field {
        const char* label;
        // Points at the member so the loop can assign the new edit to it.
        QLineEdit** edit;
        const char* name;
    };
    const Field fields[] = {
        {"Time index", &fDataTimeEdit, "DataTimeEdit"},
        {"Date/Time", &fDataDateTimeEdit, "DataDateTimeEdit"},
        {"Gain", &fDataGainEdit, "DataGainEdit"},
        {"Power", &fDataPowerEdit, "DataPowerEdit"},
        {"Latitude", &fDataLatitudeEdit, "DataLatitudeEdit"},
        {"Longitude", &fDataLongitudeEdit, "DataLongitudeEdit"},
        {"Velocity", &fDataSpeedEdit, "DataSpeedEdit"},
    };
    constexpr int kPerRow = 4;
    int i = 0;
    for (const Field& f : fields) {
        const int r = i / kPerRow;
        // Worked example: Longitude is i = 5, so r = 1 and c = 2; its label goes to (1, 2), its
        // edit to (1, 3). Velocity, i = 6, fills (1, 4) and (1, 5).
        const int c = (i % kPerRow) * 2;
        grid->addWidget(new QLabel(f.label, panel), r, c);
        *f.edit = ReadOnlyEdit(f.name, panel);
        grid->addWidget(*f.edit, r, c + 1);
        // Only edit columns 1, 3, 5 and 7 stretch, sharing spare width equally while labels keep
        // their natural width.
        grid->setColumnStretch(c + 1, 1);
        ++i;
    }
    // Wide enough for a whole date and time.
    const int dateWidth = fDataDateTimeEdit->fontMetrics().horizontalAdvance("0000/00/00, 00:00:00.0000");
    fDataDateTimeEdit->setMinimumWidth(dateWidth + kDateEditPadding);
    fDataAvailableCheckBox = ReadOnlyCheck("DataAvailableCheckBox", "GPS Available", panel);
    // Row 1 holds three fields, so column 7, where a fourth edit would sit, is free; column 6
    // stays empty.
    grid->addWidget(fDataAvailableCheckBox, 1, 7);
    return panel;
}

}  // namespace qst
