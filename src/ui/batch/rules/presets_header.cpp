/*
 * Builds the header of the rules panel: a title, a Presets menu for saving, loading, deleting,
 * importing and exporting named rule sets, and a row of buttons that load up to six presets with
 * one click. The menu and the button row are both rebuilt from the Store's preset names when the
 * Store emits presetsChanged and when the language binder calls back. Loading, saving and removing
 * go to the Store's presets object. Import and export report their outcome through the Store's
 * status line.
 */
#include "presets_header.h"

#include "common/dialogs.h"
#include "common/icons.h"
#include "common/lang_binder.h"
#include "common/prompts.h"
#include "platform/lang.h"
#include "presets/presets.h"
#include "root/store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Presets beyond this count get no button and are reached only through the menu. With nine
// presets, only the first six names become buttons.
constexpr int kMaxPresetButtons = 6;
// Suggested file name shown in the export save panel.
const char* const kBundleName = "Brindlecove Presets.json";
}  // namespace

PresetsHeader::PresetsHeader(Store& store, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_store(store), m_dialogs(dialogs), m_tr(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Both builders must run before the first rebuild, because rebuild dereferences the menu and
    // the button layout they create.
    column->addWidget(buildTitleRow());
    column->addWidget(buildPresetButtons());
    connect(&m_store, &Store::presetsChanged, this, &PresetsHeader::rebuild);
    // Rebuilding through the binder remakes the menu entries and tooltips, which are built with
    // L().
    m_tr.bind(this, [this] { rebuild(); });
}

void PresetsHeader::rebuild()
{
    rebuildPresetsMenu();
    rebuildPresetButtons();
}

QWidget* PresetsHeader::buildTitleRow()
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel;
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    m_tr.bindText(title, "Rules  ·  applied top to bottom", "规则  ·  自上而下应用");

    auto* menuButton = new QToolButton;
    menuButton->setObjectName("presetsMenuButton");
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    menuButton->setIcon(symbolIcon("bookmark"));
    m_tr.bindText(menuButton, "Presets", "预设");
    m_presetsMenu = new QMenu(menuButton);
    menuButton->setMenu(m_presetsMenu);

    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(menuButton);
    return w;
}

void PresetsHeader::rebuildPresetsMenu()
{
    QMenu* menu = m_presetsMenu;
    // Clearing first drops the old actions, whose lambdas hold preset names that may no longer
    // exist.
    menu->clear();
    const QStringList names = m_store.presetNames();
    // Save Preset always comes first. The load entries and the Delete submenu appear only when at
    // least one preset exists.
    menu->addAction(L("Save Preset", "保存预设"), this, &PresetsHeader::savePreset);
    if (!names.isEmpty()) {
        menu->addSeparator();
        for (const QString& name : names)
            menu->addAction(literalAmpersands(name), this, [this, name] { m_store.presets().load(name); });
        menu->addSeparator();
        QMenu* remove = menu->addMenu(L("Delete", "删除"));
        for (const QString& name : names)
            remove->addAction(literalAmpersands(name), this, [this, name] { m_store.presets().remove(name); });
    }
    menu->addSeparator();
    menu->addAction(L("Import Presets…", "导入预设…"), this, &PresetsHeader::importPresetsFromFile);
    QAction* exportAction = menu->addAction(L("Export Presets…", "导出预设…"), this,
                                            &PresetsHeader::exportPresetsToFile);
    // With no saved presets there is nothing to export, so the entry is disabled.
    exportAction->setEnabled(!names.isEmpty());
}

QWidget* PresetsHeader::buildPresetButtons()
{
    m_presetScroll = new QScrollArea;
    m_presetScroll->setObjectName("presetButtons");
    m_presetScroll->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are off. The area is fixed to the row's height later and only clips the row
    // sideways when the row is wider than the header.
    m_presetScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_presetScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_presetScroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    m_presetButtonsLayout = new QHBoxLayout(inner);
    m_presetButtonsLayout->setContentsMargins(0, 0, 0, 0);
    m_presetButtonsLayout->setSpacing(6);
    m_presetScroll->setWidget(inner);
    // Stays hidden until a rebuild finds at least one preset.
    m_presetScroll->hide();
    return m_presetScroll;
}

QWidget* PresetsHeader::buttonRow() const
{
    return m_presetScroll;
}

void PresetsHeader::rebuildPresetButtons()
{
    // takeAt(0) empties the layout, including the stretch added by the previous rebuild. Each
    // widget is hidden at once, and deleteLater defers its destruction to the event loop, so a
    // button is not destroyed while one of its own signals may still be running.
    while (QLayoutItem* item = m_presetButtonsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // mid returns the whole list when there are fewer than six names, and an empty list when there
    // are none.
    const QStringList names = m_store.presetNames().mid(0, kMaxPresetButtons);
    for (const QString& name : names) {
        auto* button = new QPushButton(literalAmpersands(name));
        QFont small = button->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        button->setFont(small);
        button->setToolTip(L("Apply preset “", "套用预设「") + name + L("”", "」"));
        connect(button, &QPushButton::clicked, this, [this, name] { m_store.presets().load(name); });
        m_presetButtonsLayout->addWidget(button);
        button->show();  // a layout would only show it on the next event-loop turn
    }
    m_presetButtonsLayout->addStretch(1);
    // With vertical scrolling off, the area is fixed to the inner row's preferred height so the
    // buttons are not cut off.
    m_presetScroll->setFixedHeight(m_presetScroll->widget()->sizeHint().height());
    m_presetScroll->setVisible(!names.isEmpty());
}

void PresetsHeader::savePreset()
{
    const std::optional<QString> name = promptText(m_dialogs, L("Save Preset", "保存预设"),
                                                   L("Name for this rule set:", "为这组规则命名："), QString());
    // A cancelled prompt gives no value and an empty name is ignored; in both cases nothing is
    // saved.
    if (name && !name->isEmpty())
        m_store.presets().save(*name);
}

void PresetsHeader::exportPresetsToFile()
{
    Dialogs::SavePanel panel;
    panel.title = L("Export Presets…", "导出预设…");
    panel.fileName = QString::fromUtf8(kBundleName);
    panel.nameFilters = {QStringLiteral("JSON (*.json)")};
    const std::optional<QString> path = m_dialogs.savePanel(panel);
    if (!path || path->isEmpty())
        return;
    // exportAll returns an empty string on success and an error text otherwise.
    const QString error = m_store.presets().exportAll(*path);
    if (!error.isEmpty()) {
        // Status texts are passed as functions, and the values they need are captured by copy
        // because the function outlives this call.
        m_store.sayStatus([error] { return L("Export failed: ", "导出失败：") + error + L(".", "。"); });
        return;
    }
    // The reported count is the number of presets the Store holds after export, not a figure
    // returned by exportAll.
    const QString n = QString::number(m_store.presetNames().size());
    m_store.sayStatus([n] { return L("Exported " + n + " preset(s).", "已导出 " + n + " 个预设。"); });
}

void PresetsHeader::importPresetsFromFile()
{
    Dialogs::OpenPanel panel;
    panel.title = L("Import Presets…", "导入预设…");
    panel.multiple = false;
    panel.nameFilters = {QStringLiteral("JSON (*.json)")};
    const Dialogs::OpenResult chosen = m_dialogs.openPanel(panel);
    if (!chosen.accepted())
        return;
    // Only one file can be chosen, so the first path is the whole selection.
    const PresetImport result = m_store.presets().importFrom(chosen.paths.first());
    const QString n = QString::number(result.imported);
    switch (result.failure) {
    case PresetImport::Failure::none:
        m_store.sayStatus([n] { return L("Imported " + n + " preset(s).", "已导入 " + n + " 个预设。"); });
        break;
    case PresetImport::Failure::notPresets:
        m_store.sayStatus(
            [] { return L("That file isn't a Brindlecove preset file.", "这不是 Brindlecove 预设文件。"); });
        break;
    case PresetImport::Failure::unreadable:
        m_store.sayStatus([error = result.error] {
            return L("Couldn't read the preset file: ", "无法读取预设文件：") + error + L(".", "。");
        });
        break;
    // A partial import reports both counts: for example, 3 saved out of 5 in the file gives n = 3
    // and total = 5, followed by the save error.
    case PresetImport::Failure::notSaved: {
        const QString total = QString::number(result.total);
        m_store.sayStatus([n, total, error = result.error] {
            return L("Imported " + n + " of " + total + " preset(s); the others could not be saved: ",
                     "已导入 " + total + " 个预设中的 " + n + " 个；其余的无法保存：")
                 + error + L(".", "。");
        });
        break;
    }
    }
}
