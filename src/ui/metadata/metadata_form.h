#pragma once
// The Metadata editor's form for one shown file: the header, the rows of the file's kind, the clip
// name, the logging and custom box, the technical facts and the action bar. It shows a draft and
// reports what the user does with it; the editor owns the draft, its history and the actions.
// A form is built for one shape (file, kind, rows, language) and replaced when that changes.
#include "metadata/meta_fields.h"
#include "model/file_item.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Store;
struct FieldChanges;

class MetadataForm : public QWidget {
    Q_OBJECT
public:
    // What the form is built for; a form whose shape differs from the screen's is rebuilt.
    struct Shape {
        std::optional<QUuid> primary;
        QString primaryName;
        QString kindLabel;
        int targets = 0;
        MetaKind kind = MetaKind::unsupported;
        bool infoShown = false;
        QStringList customKeys;
        QStringList checkboxKeys;
        QStringList technical;
        bool zh = false;
        bool operator==(const Shape&) const = default;
    };
    // The values the form shows.
    struct Values {
        MetaFields draft;
        QString nameDraft;
        QString saveWrites;  // the multi-file header's line of what a save writes
        bool editable = true;
        // The movie or document texts the draft empties that the file holds, each with how many language
        // versions of it the save removes.
        QMap<EditedField, int> clearedTexts;
    };
    struct Actions {
        bool busy = false;
        bool canRename = false;
        bool canUndo = false;
    };

    MetadataForm(Store& store, const Shape& shape, const FileItem& primary, QWidget* parent);

    void showValues(const Values& values);
    void showActions(const Actions& actions);

    // "Save writes: Description, Copyright": what a save to several files changes in each of them,
    // the changed values the writers do not put into files of the kind named apart.
    static QString saveWritesText(const MetaFields& original, const MetaFields& draft, const FieldChanges& carried);
    // A label in a share of the normal font size, in the secondary colour unless told otherwise.
    static QLabel* smallLabel(const QString& text, double scale, QWidget* parent, bool secondary = true);
    static constexpr double kCaption = 0.85;
    static constexpr double kCaption2 = 0.75;

    // ---- widgets, for tests ----
    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* renameButton() const { return m_renameButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* revertButton() const { return m_revertButton; }
    QPushButton* undoButton() const { return m_undoButton; }
    QProgressBar* progress() const { return m_progress; }
    QCheckBox* dateSwitch() const { return m_dateSwitch; }
    QDateTimeEdit* datePicker() const { return m_datePicker; }
    QLineEdit* field(const QString& label) const;
    QCheckBox* flag(const QString& key) const;
    QStringList fieldLabels() const;
    QStringList technicalKeys() const;

signals:
    // A text row changed the draft into `edited`; `label` is the row's label as shown.
    void textEdited(const QString& label, const MetaFields& edited);
    // The date picker changed the draft into `edited` (no undo step of its own).
    void dateEdited(const MetaFields& edited);
    void dateSwitched(bool on);
    void flagClicked(const QString& key, bool on);
    void nameEdited(const QString& name);
    void renameRequested();
    void saveRequested();
    void applyRequested();
    void revertRequested();
    void undoRequested();

private:
    struct TextRow {
        QString label;
        QLineEdit* edit;
        std::function<QString(const MetaFields&)> get;
    };

    QWidget* buildHeader(const FileItem& item, int targetCount);
    QWidget* buildKindSection();
    QWidget* buildDateRow(const QString& label);
    QWidget* fieldRow(const QString& label, std::function<QString(const MetaFields&)> get,
                      std::function<void(MetaFields&, const QString&)> set,
                      std::function<QString(const QString&)> refuse = {});
    QWidget* infoLine(double scale);
    void addClearNote(QVBoxLayout* layout, QWidget* box);
    QWidget* buildCustomBox();
    QWidget* buildTechnicalBox(const QStringList& keys);
    QWidget* buildActionBar();

    Store& m_store;
    const Shape m_shape;
    MetaFields m_draft;  // as shown last
    bool m_syncing = false;

    QList<TextRow> m_textRows;
    QList<QPair<QString, QCheckBox*>> m_flags;
    QList<QPair<QString, QLabel*>> m_technical;
    QList<QLabel*> m_infoLabels;
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_renameButton = nullptr;
    QLabel* m_saveWrites = nullptr;
    QLabel* m_clearNote = nullptr;
    QCheckBox* m_dateSwitch = nullptr;
    QDateTimeEdit* m_datePicker = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_revertButton = nullptr;
    QPushButton* m_undoButton = nullptr;
    QProgressBar* m_progress = nullptr;
};
