/*
 * Shows the model's selection as a button label and offers volumes and folders in a menu.
 * Selection and activity changes run refresh, which updates the label; list changes and the
 * opening of the menu run rebuildMenu. Choosing an entry only calls the model, and the label
 * follows when the model's signal comes back.
 */
#include "Overview/TargetPicker.h"

#include "Design/FocusRing.h"
#include "Design/MenuText.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPainter>

namespace brevanto {

TargetPicker::TargetPicker(AppModel& model, QWidget* parent)
    : QToolButton(parent)
    , model_(model)
    , menu_(new QMenu(this))
    , symbol_(new SymbolImage("folder", Typography::pixels(Typography::font(TextStyle::title2)) * 1.25,
                              TextColor::primary()))
    , title_(OverviewWidgets::line({}, Typography::font(TextStyle::title2, QFont::DemiBold)))
    , subtitle_(OverviewWidgets::line({}, Typography::font(TextStyle::caption), TextColor::secondary())) {
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setMenu(menu_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    auto* label = OverviewWidgets::row(8);
    label->setContentsMargins(2, 2, 2, 2);
    label->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* lines = OverviewWidgets::column(0);
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    label->addLayout(lines);
    setLayout(label);
    // The parts cover the button; without this they would be the targets of a press, and not the
    // button that opens the menu.
    for (QWidget* part :
         {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(menu_, &QMenu::aboutToShow, this, &TargetPicker::rebuildMenu);
    connect(&model_, &AppModel::selectionChanged, this, &TargetPicker::refresh);
    connect(&model_, &AppModel::activityChanged, this, &TargetPicker::refresh);
    connect(&model_, &AppModel::volumesChanged, this, &TargetPicker::rebuildMenu);
    connect(&model_, &AppModel::folderTargetsChanged, this, &TargetPicker::rebuildMenu);
    // The signals report later changes only, so label and menu are filled once here.
    refresh();
    rebuildMenu();
}

void TargetPicker::refresh() {
    const std::optional<ScanTarget>& selection = model_.selection();
    symbol_->setSymbol(OverviewTexts::pickerSymbol(selection));
    title_->setText(OverviewTexts::pickerTitle(selection));
    subtitle_->setText(OverviewTexts::pickerSubtitle(selection));
    setAccessibleName(OverviewTexts::pickerAccessibleName(selection));
    // Any activity other than idle disables the button, and with it the menu.
    bool idle = model_.activity() == AppModel::Activity::idle;
    setEnabled(idle);
    // The label's parts paint themselves, so the disabled look is given to them.
    symbol_->setColor(idle ? TextColor::primary() : TextColor::tertiary());
    title_->setColor(idle ? TextColor::primary() : TextColor::tertiary());
    // The size hint comes from the label's layout, so new text means the parent layout has to ask
    // for it again.
    updateGeometry();
}

void TargetPicker::rebuildMenu() {
    // Clearing deletes the actions made by addAction, and their connections with them; no pointer
    // to an action may be kept across a rebuild.
    menu_->clear();
    menu_->addSection(QStringLiteral("Volumes"));
    for (const Volume& volume : model_.volumes()) {
        QAction* action = menu_->addAction(menuItemText(OverviewTexts::fromUtf8(volume.name)));
        action->setData(OverviewTexts::fromUtf8(volume.id));
        // The volume is captured by value: a reference into the model's list could dangle once
        // that list changes.
        connect(action, &QAction::triggered, this,
                [this, volume] { model_.select(ScanTarget::volume(volume), std::nullopt); });
    }
    if (!model_.folderTargets().empty()) {
        menu_->addSection(QStringLiteral("Folders"));
        for (const RawPath& folder : model_.folderTargets()) {
            QAction* action = menu_->addAction(menuItemText(OverviewTexts::fromUtf8(folder.displayString())));
            connect(action, &QAction::triggered, this,
                    [this, folder] { model_.select(ScanTarget::folder(folder), std::nullopt); });
        }
    }
    menu_->addSeparator();
    QAction* choose = menu_->addAction(QStringLiteral("Choose Folder\u2026"));
    connect(choose, &QAction::triggered, this, [this] { model_.chooseFolder(); });
}

QSize TargetPicker::sizeHint() const {
    // As large as its label, neither stretched nor wrapped.
    return layout() ? layout()->sizeHint() : QToolButton::sizeHint();
}

// The base class is not called, so no button frame or menu arrow appears. The child widgets paint
// the label, which leaves only the focus ring to draw here.
void TargetPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 6);
}

} // namespace brevanto
