/*
 * Builds the property panel for the current selection and runs the modal editors for expressions
 * and rich texts. Static tables say which attributes a kind of element offers; rebuild() joins the
 * tables that fit the first selected node, or the current page, and makes one row per entry. Most
 * rows write through one shared lambda, which ends in the designer's setSelectedAttribute().
 * Handlers hold ids and copied values instead of node pointers, and the shared write lambdas do
 * nothing once the form they belong to has been replaced. The dialogs work on their own copy and
 * hand back a result only after OK.
 */
#include "platform/report/designerwindow.h"
#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/text/rtf.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/richeditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace qv::report {

namespace {

// Selects the widget and the write rule in the switch of rebuild(). MemoText, Expression and Color
// lay out a row of several widgets themselves; the others produce a single widget that shares the
// code after the switch.
enum class PropEditor { Text, Number, Bool, Choice, Color, Expression, MemoText, DataSet, DataField, ChildBand };

// One row of the panel. The pointers refer to string literals, so entries can be copied freely
// into the list that rebuild() assembles.
struct InspectorProp {
    const char* attr;
    const char* caption;
    PropEditor editor;
    const char* choices = nullptr; // "value=Caption|value=Caption"
    // Goes through the same reading as a stored value: a missing Visible with "True" here gives a
    // checked box.
    const char* def = nullptr; // shown when the attribute is missing
    // Read when attr is absent, and also written to in that case, so an element keeps the one
    // spelling it has.
    const char* alias = nullptr; // another spelling the engine reads
};

// In these lists the part before the equals sign is what the template stores and the rest is what
// the user sees, in combo box order. Since propChoices() splits on the bar and on the first equals
// sign, neither may appear inside a stored value.
const char* const kHAlign = "haLeft=Esquerda|haCenter=Centro|haRight=Direita|haBlock=Justificado";
const char* const kVAlign = "vaTop=Topo|vaCenter=Centro|vaBottom=Base";
const char* const kStretch = "smDontStretch=Não estica|smActualHeight=Altura do texto|smMaxHeight=Altura da banda";
const char* const kDisplayKind = "fkText=Texto|fkNumeric=Número|fkDateTime=Data e hora|fkBoolean=Lógico";
const char* const kFrameStyle
    = "fsSolid=Contínua|fsDash=Tracejada|fsDot=Pontilhada|fsDashDot=Traço e ponto|fsDashDotDot=Traço e dois pontos";
// Angles are matched as text, not as numbers: "90" selects 90°, while "90.0" would be added to the
// box as a value of its own.
const char* const kRotation = "0=0°|90=90°|180=180°|270=270°";
const char* const kShape = "skRectangle=Retângulo|skRoundRectangle=Retângulo arredondado|skEllipse=Elipse|"
                           "skTriangle=Triângulo|skDiamond=Losango|skDiagonal1=Diagonal descendente|"
                           "skDiagonal2=Diagonal ascendente";
const char* const kBarType
    = "bcCode128=Code 128|bcCode_2_5_interleaved=2 de 5 intercalado|bcCode39=Code 39|bcCode93=Code 93|"
      "bcCodeEAN13=EAN-13|bcCodeEAN8=EAN-8|bcCodeUPC_A=UPC-A|bcCodeCodabar=Codabar|bcCodeITF14=ITF-14|"
      "bcCodeQR=QR Code|bcCodePDF417=PDF417|bcCodeDataMatrix=Data Matrix";
const char* const kOrientation = "poPortrait=Retrato|poLandscape=Paisagem";

// Put first for every object, whatever its kind. Position and size have no default, so a missing
// one shows as an empty field.
const InspectorProp kObjectGeometry[] = {
    {"Name", "Nome", PropEditor::Text},
    {"Left", "Esquerda", PropEditor::Number},
    {"Top", "Topo", PropEditor::Number},
    {"Width", "Largura", PropEditor::Number},
    {"Height", "Altura", PropEditor::Number},
    {"Visible", "Visível", PropEditor::Bool, nullptr, "True"},
};
// The background is preferably Fill.BackColor here, with Color as the second spelling; kShapeProps
// has the two the other way round.
const InspectorProp kFrameProps[] = {
    {"Frame.Width", "Largura da borda", PropEditor::Number, nullptr, "1"},
    {"Frame.Color", "Cor da borda", PropEditor::Color},
    {"Frame.Style", "Estilo da borda", PropEditor::Choice, kFrameStyle, "fsSolid"},
    {"Fill.BackColor", "Cor de fundo", PropEditor::Color, nullptr, nullptr, "Color"},
};
// Font and frame sides are missing from this table because rebuild() makes those rows by hand from
// the parsed object. The field list offered for DataField depends on the dataset the node names
// when the form is built.
const InspectorProp kMemoProps[] = {
    {"Text", "Texto", PropEditor::MemoText},
    {"DataSetName", "Conjunto de dados", PropEditor::DataSet, nullptr, nullptr, "DataSet"},
    {"DataField", "Campo", PropEditor::DataField},
    {"HAlign", "Alinhamento horizontal", PropEditor::Choice, kHAlign, "haLeft"},
    {"VAlign", "Alinhamento vertical", PropEditor::Choice, kVAlign, "vaTop"},
    {"WordWrap", "Quebra de linha", PropEditor::Bool, nullptr, "True"},
    {"StretchMode", "Esticar", PropEditor::Choice, kStretch, "smDontStretch"},
    {"DisplayFormat.Kind", "Formato", PropEditor::Choice, kDisplayKind, "fkText"},
    {"DisplayFormat.FormatStr", "Máscara do formato", PropEditor::Text},
    {"AllowExpressions", "Expressões", PropEditor::Bool, nullptr, "True"},
    {"HideZeros", "Ocultar zeros", PropEditor::Bool, nullptr, "False"},
    {"Rotation", "Rotação", PropEditor::Choice, kRotation, "0"},
    {"GapX", "Margem horizontal", PropEditor::Number, nullptr, "2"},
    {"GapY", "Margem vertical", PropEditor::Number, nullptr, "1"},
    {"LineSpacing", "Entre linhas", PropEditor::Number, nullptr, "2"},
    {"Clipped", "Recortar", PropEditor::Bool, nullptr, "True"},
};
const InspectorProp kRichProps[] = {
    {"DataSetName", "Conjunto de dados", PropEditor::DataSet, nullptr, nullptr, "DataSet"},
    {"DataField", "Campo", PropEditor::DataField},
    {"StretchMode", "Esticar", PropEditor::Choice, kStretch, "smDontStretch"},
};
const InspectorProp kPictureProps[] = {
    {"FileLink", "Arquivo", PropEditor::MemoText},
    {"DataSetName", "Conjunto de dados", PropEditor::DataSet, nullptr, nullptr, "DataSet"},
    {"DataField", "Campo", PropEditor::DataField},
    {"Stretched", "Ajustar ao tamanho", PropEditor::Bool, nullptr, "True"},
    {"KeepAspectRatio", "Manter proporção", PropEditor::Bool, nullptr, "True"},
    {"Center", "Centralizar", PropEditor::Bool, nullptr, "False"},
};
const InspectorProp kLineProps[] = {
    {"Diagonal", "Diagonal", PropEditor::Bool, nullptr, "False"},
    {"Frame.Width", "Largura", PropEditor::Number, nullptr, "1"},
    {"Frame.Color", "Cor", PropEditor::Color},
    {"Frame.Style", "Estilo", PropEditor::Choice, kFrameStyle, "fsSolid"},
};
// Has its own frame rows and fill colour, which is why rebuild() does not add kFrameProps for
// shapes. Adding both would give duplicate rows with the same object names.
const InspectorProp kShapeProps[] = {
    {"Shape", "Forma", PropEditor::Choice, kShape, "skRectangle"},
    {"Curve", "Curvatura", PropEditor::Number, nullptr, "2"},
    {"Color", "Preenchimento", PropEditor::Color, nullptr, nullptr, "Fill.BackColor"},
    {"Frame.Width", "Largura da borda", PropEditor::Number, nullptr, "1"},
    {"Frame.Color", "Cor da borda", PropEditor::Color},
    {"Frame.Style", "Estilo da borda", PropEditor::Choice, kFrameStyle, "fsSolid"},
};
// Also the fallback: an object whose kind matches none of the earlier tests in rebuild() gets
// these rows.
const InspectorProp kBarcodeProps[] = {
    {"BarType", "Tipo", PropEditor::Choice, kBarType, "bcCode128"},
    {"Expression", "Expressão", PropEditor::Expression},
    {"Text", "Texto", PropEditor::MemoText},
    {"ShowText", "Mostrar texto", PropEditor::Bool, nullptr, "True"},
};
const InspectorProp kBandProps[] = {
    {"Name", "Nome", PropEditor::Text},
    {"Height", "Altura", PropEditor::Number},
    {"Visible", "Visível", PropEditor::Bool, nullptr, "True"},
    {"Stretched", "Esticar", PropEditor::Bool, nullptr, "False"},
    {"AllowSplit", "Permitir quebra", PropEditor::Bool, nullptr, "False"},
    {"KeepTogether", "Manter junto", PropEditor::Bool, nullptr, "False"},
    {"Child", "Banda filha", PropEditor::ChildBand},
};
// Added after kBandProps for bands whose kind name ends in "data".
const InspectorProp kDataBandProps[] = {
    {"DataSetName", "Conjunto de dados", PropEditor::DataSet, nullptr, nullptr, "DataSet"},
    {"RowCount", "Linhas (sem conjunto)", PropEditor::Number},
    {"StartNewPage", "Nova página por linha", PropEditor::Bool, nullptr, "False"},
    {"PrintIfDetailEmpty", "Imprimir sem detalhes", PropEditor::Bool, nullptr, "False"},
    {"KeepHeader", "Manter com o cabeçalho", PropEditor::Bool, nullptr, "False"},
    {"Columns", "Colunas", PropEditor::Number, nullptr, "1"},
    {"ColumnWidth", "Largura da coluna", PropEditor::Number},
    {"ColumnGap", "Espaço entre colunas", PropEditor::Number},
};
const InspectorProp kGroupProps[] = {
    {"Condition", "Condição", PropEditor::Expression},
    {"StartNewPage", "Nova página por grupo", PropEditor::Bool, nullptr, "False"},
    {"ReprintOnNewPage", "Repetir em nova página", PropEditor::Bool, nullptr, "False"},
};
const InspectorProp kHeaderProps[] = {
    {"ReprintOnNewPage", "Repetir em nova página", PropEditor::Bool, nullptr, "False"},
};
const InspectorProp kPageBandProps[] = {
    {"PrintOnFirstPage", "Na primeira página", PropEditor::Bool, nullptr, "True"},
    {"PrintOnLastPage", "Na última página", PropEditor::Bool, nullptr, "True"},
};
// Used when the node is neither an object nor a band. The paper sizes have no default here because
// rebuild() asks the engine for the real size when they are empty.
const InspectorProp kPageProps[] = {
    {"Name", "Nome", PropEditor::Text},
    {"PaperWidth", "Largura do papel (mm)", PropEditor::Number},
    {"PaperHeight", "Altura do papel (mm)", PropEditor::Number},
    {"Orientation", "Orientação", PropEditor::Choice, kOrientation, "poPortrait"},
    {"LeftMargin", "Margem esquerda (mm)", PropEditor::Number, nullptr, "10"},
    {"RightMargin", "Margem direita (mm)", PropEditor::Number, nullptr, "10"},
    {"TopMargin", "Margem superior (mm)", PropEditor::Number, nullptr, "10"},
    {"BottomMargin", "Margem inferior (mm)", PropEditor::Number, nullptr, "10"},
    {"Columns", "Colunas", PropEditor::Number, nullptr, "1"},
    {"ColumnWidth", "Largura da coluna (mm)", PropEditor::Number},
    {"DataSet", "Uma página por linha de", PropEditor::DataSet, nullptr, nullptr, "DataSetName"},
    {"TitleBeforeHeader", "Título antes do cabeçalho", PropEditor::Bool, nullptr, "True"},
    {"ResetPageNumbers", "Reiniciar numeração", PropEditor::Bool, nullptr, "False"},
    {"Visible", "Visível", PropEditor::Bool, nullptr, "True"},
};

// The array length is deduced from the argument, so a table can grow without a count to maintain.
// The order of the calls is the order of the rows on screen.
template <size_t N> void appendProps(std::vector<InspectorProp>& out, const InspectorProp (&props)[N])
{
    out.insert(out.end(), props, props + N);
}

// Turns "0=0°|90=90°" into the pairs ("0", "0°") and ("90", "90°"). An entry without an equals
// sign yields its whole text as both value and caption, because eq is then -1. The text is decoded
// as UTF-8 for the accented captions.
QList<QPair<QString, QString>> propChoices(const char* spec)
{
    QList<QPair<QString, QString>> out;
    for (const QString& part : QString::fromUtf8(spec).split(QLatin1Char('|'))) {
        const int eq = int(part.indexOf(QLatin1Char('=')));
        out.append({part.left(eq), part.mid(eq + 1)});
    }
    return out;
}

QString inspectorValue(const TemplateNode& n, const InspectorProp& p)
{
    // Presence decides, not content: an attribute that exists but is empty returns empty text and
    // hides both the alias and the default. GapX="" therefore shows a blank field, while a missing
    // GapX shows 2.
    if (n.hasAttribute(QLatin1String(p.attr)))
        return n.attribute(QLatin1String(p.attr));
    if (p.alias && n.hasAttribute(QLatin1String(p.alias)))
        return n.attribute(QLatin1String(p.alias));
    return p.def ? QString::fromUtf8(p.def) : QString();
}

// The name to write: the spelling the element already uses.
QString inspectorTarget(const TemplateNode& n, const InspectorProp& p)
{
    // An element with only DataSet gets "DataSet" back for the DataSetName row. With both
    // spellings, or with neither, the main one is returned. Writing the main name next to an
    // existing alias would leave two values, and inspectorValue() would then ignore the older one.
    if (p.alias && !n.hasAttribute(QLatin1String(p.attr)) && n.hasAttribute(QLatin1String(p.alias)))
        return QString::fromLatin1(p.alias);
    return QString::fromLatin1(p.attr);
}

// Anything other than these three words, empty text included, counts as false; case and
// surrounding spaces do not matter.
bool inspectorTrue(const QString& v)
{
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

// An invalid QColor stands for "no colour" throughout the panel.
QString colorCaption(const QColor& c)
{
    return c.isValid() ? c.name() : QStringLiteral("(nenhuma)");
}

// Feeds only the function branch of the tree in editExpression(). It is a picking aid: text the
// user types is judged by the parser, not by this list.
QStringList designerFunctionNames()
{
    return {QStringLiteral("IIF"), QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("Copy"), QStringLiteral("UpperCase"),
        QStringLiteral("LowerCase"), QStringLiteral("NameCase"), QStringLiteral("Trim"), QStringLiteral("Length"),
        QStringLiteral("Pos"), QStringLiteral("StringReplace"), QStringLiteral("FormatFloat"), QStringLiteral("Format"),
        QStringLiteral("IntToStr"), QStringLiteral("FloatToStr"), QStringLiteral("StrToInt"),
        QStringLiteral("StrToFloat"), QStringLiteral("Round"), QStringLiteral("Trunc"), QStringLiteral("Abs"),
        QStringLiteral("FormatDateTime"), QStringLiteral("DateToStr"), QStringLiteral("TimeToStr"),
        QStringLiteral("StrToDate"), QStringLiteral("EncodeDate"), QStringLiteral("YearOf"), QStringLiteral("MonthOf"),
        QStringLiteral("DayOf"), QStringLiteral("IncDay"), QStringLiteral("IncMonth"), QStringLiteral("DaysBetween"),
        QStringLiteral("IsNull"), QStringLiteral("VarToStr"), QStringLiteral("FormatMaskText")};
}

} // namespace

// ---------------------------------------------------------------------------
// The inspector

DesignerInspector::DesignerInspector(ReportDesigner* designer) : QWidget(designer), d_(designer)
{
    setObjectName(QStringLiteral("pnlInspetor"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    // The stretch stays last in the layout and pushes the form to the top; rebuild() relies on it
    // by inserting the form at index 0.
    v->addStretch(1);
}

// Discards the current form and builds a new one. With several objects selected, the rows offered
// and the values shown are those of the first one, while writes go through the designer to the
// selection.
void DesignerInspector::rebuild()
{
    if (body_) {
        // Editors may be inside their own signal: they go when control returns.
        body_->hide();
        // Detaching takes the old form out of the layout at once, although its deletion waits for
        // the event loop. Its editors can still emit signals until then, and the alive test below
        // turns those away.
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    // Index 0 keeps the form above the stretch. The cast holds because the constructor installs a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, body_);
    body_->show();
    auto* form = new QFormLayout(body_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const QVector<quint32>& sel = d_->selection();
    TemplateNode* n = sel.isEmpty() ? d_->currentPageNode() : d_->node(sel.first());
    // With no node to show, the new form is left empty instead of keeping rows of an element that
    // is gone.
    if (!n)
        return;
    // Remembers which form the handlers belong to. After the next rebuild() body_ points to
    // another widget, so alive() is false for the old handlers; the QPointer turns null if the
    // widget is deleted, so a reused address cannot match by accident.
    QPointer<QWidget> body = body_;
    const auto alive = [this, body] { return body && body == body_; };
    // Handlers capture this id and look the node up again when they run; n is used only while the
    // form is being built.
    const quint32 id = n->id;
    const QString kind = n->kindName();
    auto* title = new QLabel(body_);
    title->setObjectName(QStringLiteral("lblInspetor"));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    title->setText(sel.size() > 1 ? QStringLiteral("%1 objetos selecionados").arg(sel.size())
                                  : QStringLiteral("%1 (%2)").arg(n->attribute(u"Name"), n->name));
    form->addRow(title);

    std::vector<InspectorProp> props;
    // The two flags choose the tables below, and when both are false the node is treated as a
    // page.
    bool object = d_->isObject(n);
    bool band = d_->isBand(n);
    if (object) {
        appendProps(props, kObjectGeometry);
        if (kind == QLatin1String("memoview") || kind == QLatin1String("sysmemoview"))
            appendProps(props, kMemoProps);
        else if (kind == QLatin1String("richview"))
            appendProps(props, kRichProps);
        else if (kind == QLatin1String("pictureview"))
            appendProps(props, kPictureProps);
        else if (kind == QLatin1String("lineview"))
            appendProps(props, kLineProps);
        else if (kind == QLatin1String("shapeview"))
            appendProps(props, kShapeProps);
        else
            appendProps(props, kBarcodeProps);
        // Lines and shapes already list their frame rows in their own tables.
        if (kind != QLatin1String("lineview") && kind != QLatin1String("shapeview"))
            appendProps(props, kFrameProps);
    } else if (band) {
        appendProps(props, kBandProps);
        // A suffix test, so that a kind such as "masterdata" matches along with every other band
        // kind of that ending.
        if (kind.endsWith(QLatin1String("data")))
            appendProps(props, kDataBandProps);
        else if (kind == QLatin1String("groupheader"))
            appendProps(props, kGroupProps);
        else if (kind == QLatin1String("header"))
            appendProps(props, kHeaderProps);
        else if (kind == QLatin1String("pageheader") || kind == QLatin1String("pagefooter"))
            appendProps(props, kPageBandProps);
    } else {
        appendProps(props, kPageProps);
    }

    // The common write path of the rows. It runs from widget signals, possibly after a modal
    // dialog has closed, so it checks that its form is still current before it touches the
    // designer.
    const auto set = [this, alive](const QString& attr, const QString& value) {
        if (!alive())
            return;
        TemplateNode* cur = d_->selection().isEmpty() ? d_->currentPageNode() : d_->node(d_->selection().first());
        // Signals can arrive without a change, for example on Enter in an untouched field, and
        // must not produce an edit. A missing attribute equals empty text: writing "" to it is
        // dropped, but writing "2" goes through even where 2 is the default shown.
        if (cur && cur->attribute(attr) == value && (cur->hasAttribute(attr) || value.isEmpty()))
            return;
        d_->setSelectedAttribute(attr, value);
    };
    // Object names follow the table's spelling: GapX gives "propGapX". Code that looks up a widget
    // by name depends on this pattern.
    const auto name = [](const char* attr) { return QStringLiteral("prop") + QString::fromLatin1(attr); };

    // Font and frame sides of memos and rich texts, as the engine reads them.
    if (object
        && (kind.contains(QLatin1String("memo")) || kind == QLatin1String("richview")
            || kind.startsWith(QLatin1String("barcode")))) {
        // Keeps its initial values if the object cannot be read, so the rows are still built and
        // the user can go on editing.
        ObjectDef def;
        TemplateNode* bandNode = d_->parentOf(id);
        // An object's band is its parent and the page is the band's parent. The page supplies the
        // font an object falls back on; when the chain breaks, the current page is used instead.
        TemplateNode* pageOfObject = bandNode ? d_->parentOf(bandNode->id) : nullptr;
        try {
            def = readTemplateObject(*n, templatePageFont(pageOfObject ? *pageOfObject : *d_->currentPageNode()));
        } catch (const ReportError&) {
        }
        // Applies one change of font to the selected objects and leaves their other font settings
        // alone. The callback receives a font already loaded with what the object has now.
        const auto applyFont = [this, alive, def](const std::function<void(QFont&)>& change) {
            if (!alive())
                return;
            const QVector<quint32> ids = d_->selection();
            // The whole loop runs inside one edit() call, so a change to several objects is handed
            // to the designer as a single edit.
            d_->edit([&] {
                for (quint32 sid : ids)
                    if (TemplateNode* t = d_->node(sid); t && d_->isObject(t)) {
                        // Each object is read again here instead of reusing def. Making two
                        // objects of 8 and 12 points bold thus leaves them at 8 and 12 points;
                        // copying def.font would give both the size of the first.
                        ObjectDef cur;
                        try {
                            cur = readTemplateObject(*t, def.font);
                        } catch (const ReportError&) {
                            // An object that cannot be read takes the font and colour shown in the
                            // panel as its starting point.
                            cur = def;
                        }
                        QFont f = cur.font;
                        change(f);
                        // The object's own colour is passed back along with the changed font, so a
                        // new size or style does not recolour it.
                        setTemplateFont(*t, f, cur.fontColor);
                    }
            });
        };
        // Rich texts get no font rows; they share only the frame sides below and have a button for
        // their own editor.
        if (kind != QLatin1String("richview")) {
            auto* fontBox = new QFontComboBox(body_);
            fontBox->setObjectName(QStringLiteral("propFont.Name"));
            fontBox->setEditable(true);
            fontBox->setCurrentText(def.font.family());
            // textActivated reports choices made by the user, so setting the current font from
            // code does not write anything.
            connect(fontBox, &QComboBox::textActivated, this,
                [applyFont](const QString& family) { applyFont([family](QFont& f) { f.setFamily(family); }); });
            form->addRow(QStringLiteral("Fonte"), fontBox);
            auto* size = new QLineEdit(templateNumber(def.font.pointSizeF()), body_);
            size->setObjectName(QStringLiteral("propFont.Size"));
            connect(size, &QLineEdit::editingFinished, this, [applyFont, size, def] {
                QString t = size->text().trimmed();
                t.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double pt = t.toDouble(&ok);
                // Unreadable text, zero, negative sizes and sizes above 1000 are refused with a
                // message. Nothing is written then and the typed text stays in the field.
                if (!ok || pt <= 0 || pt > 1000) {
                    qv::ui::ShowError(QStringLiteral("Atenção"), QStringLiteral("Tamanho de fonte inválido."));
                    return;
                }
                // The field holds a printed form of the size, so tiny differences are not a change
                // by the user: 10 typed against a stored 10.004 writes nothing.
                if (std::abs(pt - def.font.pointSizeF()) < 0.01)
                    return;
                applyFont([pt](QFont& f) { f.setPointSizeF(pt); });
            });
            form->addRow(QStringLiteral("Tamanho (pt)"), size);
            auto* styles = new QWidget(body_);
            auto* sl = new QHBoxLayout(styles);
            sl->setContentsMargins(0, 0, 0, 0);
            // The pointer to the QFont setter lets one loop build and connect all the style boxes.
            struct StyleBox {
                const char* name;
                const char* caption;
                bool on;
                void (QFont::*set)(bool);
            };
            const StyleBox boxes[] = {{"propFont.Bold", "N", def.font.bold(), &QFont::setBold},
                {"propFont.Italic", "I", def.font.italic(), &QFont::setItalic},
                {"propFont.Underline", "S", def.font.underline(), &QFont::setUnderline},
                {"propFont.StrikeOut", "T", def.font.strikeOut(), &QFont::setStrikeOut}};
            for (const StyleBox& b : boxes) {
                auto* c = new QCheckBox(QString::fromLatin1(b.caption), styles);
                c->setObjectName(QString::fromLatin1(b.name));
                // Set before the connection below, otherwise showing the current state would fire
                // toggled and start an edit while the form is being built.
                c->setChecked(b.on);
                // Copied because the array is local and is gone by the time the box is clicked.
                const auto setter = b.set;
                connect(c, &QCheckBox::toggled, this,
                    [applyFont, setter](bool on) { applyFont([setter, on](QFont& f) { (f.*setter)(on); }); });
                sl->addWidget(c);
            }
            sl->addStretch(1);
            form->addRow(QStringLiteral("Estilo"), styles);
            auto* color = new QPushButton(colorCaption(def.fontColor), body_);
            color->setObjectName(QStringLiteral("propFont.Color"));
            // Cancelling the dialog returns an invalid colour, which writes nothing. Unlike the
            // other font rows this one writes a single attribute, so it can use the common path.
            connect(color, &QPushButton::clicked, this, [set, def, this] {
                const QColor c = QColorDialog::getColor(def.fontColor, this, QStringLiteral("Cor da Fonte"));
                if (c.isValid())
                    set(QStringLiteral("Font.Color"), templateColor(c));
            });
            form->addRow(QStringLiteral("Cor da fonte"), color);
        }
        // Frame sides.
        auto* sides = new QWidget(body_);
        auto* sideRow = new QHBoxLayout(sides);
        sideRow->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char* name;
            const char* caption;
            int bit;
        } sideBoxes[] = {{"propFrame.Left", "Esq.", FrameLeft}, {"propFrame.Right", "Dir.", FrameRight},
            {"propFrame.Top", "Topo", FrameTop}, {"propFrame.Bottom", "Base", FrameBottom}};
        // The sides are bits of one number stored in Frame.Typ, so each box shows one bit and
        // writes the complete number.
        for (const auto& s : sideBoxes) {
            auto* c = new QCheckBox(QString::fromUtf8(s.caption), sides);
            c->setObjectName(QString::fromLatin1(s.name));
            c->setChecked(def.frame.sides & s.bit);
            const int bit = s.bit;
            // The mask as it was when the form was built. A handler combines its bit with this
            // copy, so the form must be rebuilt after a write before another side is toggled.
            const int current = def.frame.sides;
            connect(c, &QCheckBox::toggled, this, [set, bit, current](bool on) {
                // Setting uses OR and clearing uses AND with the complement, so the other sides
                // survive: with left and top on, clearing left stores just top.
                const int v = on ? (current | bit) : (current & ~bit);
                set(QStringLiteral("Frame.Typ"), QString::number(v));
            });
            sideRow->addWidget(c);
        }
        sideRow->addStretch(1);
        form->addRow(QStringLiteral("Bordas"), sides);
        if (kind == QLatin1String("richview")) {
            auto* editRich = new QPushButton(QStringLiteral("Editar texto formatado..."), body_);
            editRich->setObjectName(QStringLiteral("propRichText"));
            connect(editRich, &QPushButton::clicked, this, [this, id, alive] {
                if (alive())
                    d_->editRichText(id);
            });
            form->addRow(QStringLiteral("Texto"), editRich);
        }
    }
    if (object && kind == QLatin1String("pictureview")) {
        auto* load = new QPushButton(QStringLiteral("Carregar imagem..."), body_);
        load->setObjectName(QStringLiteral("propPicture"));
        connect(load, &QPushButton::clicked, this, [this, id, alive] {
            if (alive())
                d_->loadPicture(id);
        });
        auto* clear = new QPushButton(QStringLiteral("Limpar"), body_);
        clear->setObjectName(QStringLiteral("propPictureClear"));
        // Clears by writing empty text. When there is no stored picture, the equality test in
        // set() makes the click do nothing.
        connect(clear, &QPushButton::clicked, this, [set] { set(QStringLiteral("Picture.PropData"), QString()); });
        auto* row = new QWidget(body_);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(load);
        rl->addWidget(clear);
        form->addRow(QStringLiteral("Imagem"), row);
    }

    // Collects, in lower case, the attribute names that have a row, so that the list of other
    // attributes at the end can leave them out.
    QStringList shown;
    for (const InspectorProp& p : props) {
        shown << QString::fromLatin1(p.attr).toLower();
        // The alias is included too; an element carrying both spellings must not show the second
        // as an unknown attribute.
        if (p.alias)
            shown << QString::fromLatin1(p.alias).toLower();
        QString value = inspectorValue(*n, p);
        if (!object && !band && value.isEmpty()
            && (qstrcmp(p.attr, "PaperWidth") == 0 || qstrcmp(p.attr, "PaperHeight") == 0)) {
            // A page that gives only its paper size: the size the engine lays it out at.
            try {
                // Only the shown text is filled in here; the node is not changed. If the page
                // cannot be read, the field stays empty.
                const PageDef def = readTemplatePage(*n);
                value = templateNumber(qstrcmp(p.attr, "PaperWidth") == 0 ? def.paperWidth : def.paperHeight);
            } catch (const ReportError&) {
            }
        }
        // The spelling is settled once, when the form is built, and captured as text by the
        // handlers.
        const QString target = inspectorTarget(*n, p);
        const QString caption = QString::fromUtf8(p.caption);
        QWidget* editor = nullptr;
        // Cases that end in continue have added their row and named their widgets themselves.
        // Cases that end in break leave their widget in editor for the code after the switch, so a
        // new case must do one or the other.
        switch (p.editor) {
        case PropEditor::Text:
        case PropEditor::Number: {
            auto* e = new QLineEdit(value, body_);
            const bool number = p.editor == PropEditor::Number;
            connect(e, &QLineEdit::editingFinished, this, [set, e, target, number] {
                QString t = e->text().trimmed();
                // An empty number is passed on as empty text, which lets the user blank an
                // attribute; only text that is present must be a number.
                if (number && !t.isEmpty()) {
                    t.replace(QLatin1Char(','), QLatin1Char('.'));
                    bool ok = false;
                    const double v = t.toDouble(&ok);
                    if (!ok || !std::isfinite(v)) {
                        qv::ui::ShowError(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: %1").arg(t));
                        return;
                    }
                    // Brings different spellings to one text before set() compares it: "12,50" and
                    // "12.5" both end up as the same string.
                    t = templateNumber(v);
                }
                set(target, t);
            });
            editor = e;
            break;
        }
        case PropEditor::MemoText: {
            auto* row = new QWidget(body_);
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            auto* e = new QLineEdit(value, row);
            e->setObjectName(name(p.attr));
            // A QLineEdit holds a single line, so writing a multi-line value back from it would
            // lose the breaks. Such a value is shown read-only with its line breaks marked, gets
            // no editingFinished handler, and is changed through the button beside it.
            const bool multiLine = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
            e->setReadOnly(multiLine);
            if (multiLine)
                e->setText(QString(value).replace(QLatin1String("\r\n"), QStringLiteral(" ¶ ")));
            else
                connect(e, &QLineEdit::editingFinished, this, [set, e, target] { set(target, e->text()); });
            auto* more = new QToolButton(row);
            more->setObjectName(name(p.attr) + QStringLiteral(".Editar"));
            more->setText(QStringLiteral("..."));
            connect(more, &QToolButton::clicked, this, [this, id, target, alive] {
                if (!alive())
                    return;
                // Memo texts go to the memo editor. The text of other objects and the file name of
                // a picture use the expression editor, in the mode where expressions stand in
                // brackets.
                if (target == QLatin1String("Text") && d_->node(id)
                    && d_->node(id)->kindName().contains(QLatin1String("memo"))) {
                    d_->editMemoText(id);
                    return;
                }
                // Taken from the node at the time of the click, so the dialog starts from the
                // stored value and not from the one seen when the form was built.
                TemplateNode* cur = d_->node(id);
                QString text = cur ? cur->attribute(target) : QString();
                if (d_->editExpression(text, true, QStringLiteral("Texto")))
                    d_->setSelectedAttribute(target, text);
            });
            rl->addWidget(e, 1);
            rl->addWidget(more);
            form->addRow(caption, row);
            continue;
        }
        case PropEditor::Expression: {
            auto* row = new QWidget(body_);
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            auto* e = new QLineEdit(value, row);
            e->setObjectName(name(p.attr));
            // Trimmed, unlike the MemoText row above, where leading and trailing spaces are part
            // of the printed text.
            connect(e, &QLineEdit::editingFinished, this, [set, e, target] { set(target, e->text().trimmed()); });
            auto* more = new QToolButton(row);
            more->setObjectName(name(p.attr) + QStringLiteral(".Editar"));
            more->setText(QStringLiteral("..."));
            connect(more, &QToolButton::clicked, this, [this, id, target, caption, alive] {
                if (!alive())
                    return;
                // A group's condition is handed to the designer's own method. Other expressions
                // open in the general editor without brackets, since the whole attribute is one
                // expression.
                if (target == QLatin1String("Condition")) {
                    d_->editCondition(id);
                    return;
                }
                TemplateNode* cur = d_->node(id);
                QString text = cur ? cur->attribute(target) : QString();
                if (d_->editExpression(text, false, caption))
                    d_->setSelectedAttribute(target, text);
            });
            rl->addWidget(e, 1);
            rl->addWidget(more);
            form->addRow(caption, row);
            continue;
        }
        case PropEditor::Bool: {
            auto* c = new QCheckBox(body_);
            // The value already includes the table's default, so a missing WordWrap shows checked.
            // It is set before connecting, so that building the form writes nothing.
            c->setChecked(inspectorTrue(value));
            connect(c, &QCheckBox::toggled, this, [set, target](bool on) { set(target, templateBool(on)); });
            editor = c;
            break;
        }
        case PropEditor::Choice: {
            auto* c = new QComboBox(body_);
            const auto choices = propChoices(p.choices);
            int current = -1;
            for (int i = 0; i < choices.size(); ++i) {
                c->addItem(choices[i].second, choices[i].first);
                // Case is ignored, so a file with "HALEFT" still selects haLeft instead of gaining
                // a second entry.
                if (choices[i].first.compare(value, Qt::CaseInsensitive) == 0)
                    current = i;
            }
            if (current < 0 && !value.isEmpty()) {
                c->addItem(value, value); // a value of another designer, kept
                current = c->count() - 1;
            }
            // The index is still -1 only for an empty value, as with an attribute present but
            // blank; the first choice is then displayed without being stored.
            c->setCurrentIndex(std::max(0, current));
            // activated comes from the user's choice and not from the calls above, so filling the
            // box does not write. The stored value travels as item data, apart from the translated
            // caption.
            connect(
                c, &QComboBox::activated, this, [set, c, target](int i) { set(target, c->itemData(i).toString()); });
            editor = c;
            break;
        }
        case PropEditor::Color: {
            // Stays true for an empty value, which means no colour. It turns false for text that
            // does not parse, and the button then shows that text as it is stored.
            bool ok = true;
            const QColor col = value.isEmpty() ? QColor() : parseTemplateColor(value, &ok);
            auto* row = new QWidget(body_);
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            auto* b = new QPushButton(ok ? colorCaption(col) : value, row);
            b->setObjectName(name(p.attr));
            if (col.isValid())
                b->setStyleSheet(QStringLiteral("text-align: left; border-left: 14px solid %1;").arg(col.name()));
            // The dialog opens on the current colour, or on white if there is none. Cancelling
            // leaves the attribute untouched.
            connect(b, &QPushButton::clicked, this, [this, set, target, col, caption] {
                const QColor c = QColorDialog::getColor(col.isValid() ? col : QColor(Qt::white), this, caption);
                if (c.isValid())
                    set(target, templateColor(c));
            });
            auto* none = new QToolButton(row);
            none->setObjectName(name(p.attr) + QStringLiteral(".Nenhuma"));
            none->setText(QStringLiteral("×"));
            none->setToolTip(QStringLiteral("Nenhuma cor"));
            // Writes empty text, which the panel reads back as no colour.
            connect(none, &QToolButton::clicked, this, [set, target] { set(target, QString()); });
            rl->addWidget(b, 1);
            rl->addWidget(none);
            form->addRow(caption, row);
            continue;
        }
        case PropEditor::DataSet:
        case PropEditor::DataField:
        case PropEditor::ChildBand: {
            auto* c = new QComboBox(body_);
            // Editable, so that a name outside the offered list can be shown and typed. The blank
            // first item is the way to remove a link by mouse.
            c->setEditable(true);
            c->addItem(QString());
            if (p.editor == PropEditor::DataSet) {
                for (const DesignerDataSet& ds : d_->dataSets())
                    c->addItem(ds.userName);
            } else if (p.editor == PropEditor::DataField) {
                // Either spelling of the dataset attribute is accepted, and its name is compared
                // without regard to case. For a dataset the caller did not offer, the list stays
                // empty and the field has to be typed.
                const QString ds = n->attribute(u"DataSetName", n->attribute(u"DataSet"));
                for (const DesignerDataSet& s : d_->dataSets())
                    if (s.userName.compare(ds, Qt::CaseInsensitive) == 0)
                        c->addItems(s.fields);
            } else {
                // Only child bands can be chosen, and the band itself is left out so that it is
                // not offered as its own child.
                for (TemplateNode* b : d_->bands())
                    if (b->kindName() == QLatin1String("child") && b->id != id)
                        c->addItem(b->attribute(u"Name"));
            }
            // In an editable box this sets the text even when no item matches, so an unknown name
            // is displayed instead of being replaced by an item.
            c->setCurrentText(value);
            // Two connections are needed: this one for picking from the list, the next for typed
            // text. When both fire for the same value, the equality test in set() drops the
            // second.
            connect(c, &QComboBox::textActivated, this, [set, target](const QString& t) { set(target, t.trimmed()); });
            connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                [set, c, target] { set(target, c->currentText().trimmed()); });
            editor = c;
            break;
        }
        }
        // Uses the table's name even when the alias is written: an element with only DataSet still
        // has its widget named propDataSetName.
        editor->setObjectName(name(p.attr));
        form->addRow(caption, editor);
    }
    if (!object && !band) {
        auto* setup = new QPushButton(QStringLiteral("Configurar Página..."), body_);
        setup->setObjectName(QStringLiteral("propConfigurarPagina"));
        connect(setup, &QPushButton::clicked, this, [this, alive] {
            if (alive())
                d_->pageSettings();
        });
        form->addRow(setup);
    }
    // What the designer does not know is shown and kept as it is.
    shown << QStringLiteral("top") << QStringLiteral("frame.typ") << QStringLiteral("font.name")
          << QStringLiteral("font.height") << QStringLiteral("font.size") << QStringLiteral("font.style")
          << QStringLiteral("font.color") << QStringLiteral("picture.propdata") << QStringLiteral("richtext")
          << QStringLiteral("papersize");
    // The caption is added with the first leftover attribute, so an element whose attributes are
    // all covered has no such section.
    bool header = false;
    for (const auto& a : n->attributes) {
        if (shown.contains(a.first.toLower()))
            continue;
        if (!header) {
            auto* l = new QLabel(QStringLiteral("Outros atributos (mantidos como estão)"), body_);
            l->setStyleSheet(QStringLiteral("color: #606060; margin-top: 6px;"));
            form->addRow(l);
            header = true;
        }
        auto* e = new QLineEdit(a.second, body_);
        e->setObjectName(QStringLiteral("prop") + a.first);
        // Copied out of the node's list, since the handler outlives this loop.
        const QString attr = a.first;
        // The text goes back as typed, without trimming or conversion, because nothing is known
        // here about its format.
        connect(e, &QLineEdit::editingFinished, this, [set, e, attr] { set(attr, e->text()); });
        form->addRow(a.first, e);
    }
}

// ---------------------------------------------------------------------------
// The expression editor

bool ReportDesigner::editExpression(QString& text, bool memoText, const QString& caption)
{
    // Runs a modal editor on text and returns true after OK, in which case text holds the result;
    // on Cancel it is left as it was. With memoText the content is running text with expressions
    // in brackets, otherwise one bare expression. The flag changes the hint, what the tree inserts
    // and how the content is checked.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmEditorExpressao"));
    dlg.setWindowTitle(caption.isEmpty() ? QStringLiteral("Editor de Expressões") : caption);
    dlg.resize(720, 440);
    auto* v = new QVBoxLayout(&dlg);
    auto* split = new QSplitter(Qt::Horizontal, &dlg);
    auto* tree = new QTreeWidget(split);
    tree->setObjectName(QStringLiteral("tvItens"));
    tree->setHeaderLabel(QStringLiteral("Dados, variáveis e funções"));
    auto* editor = new QPlainTextEdit(split);
    editor->setObjectName(QStringLiteral("mmoExpressao"));
    editor->setPlainText(text);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    editor->setFont(mono);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);
    auto* hint
        = new QLabel(memoText ? QStringLiteral("Texto com expressões entre colchetes: Total: [SUM(<ds.\"VALOR\">)]")
                              : QStringLiteral("Uma expressão: <ds.\"CAMPO\">, variáveis, funções e operadores"),
            &dlg);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));
    v->addWidget(hint);

    // Makes an inserted item fit the mode: field VALOR of ds becomes [<ds."VALOR">] in running
    // text and <ds."VALOR"> in an expression.
    const auto wrap = [memoText](const QString& e) { return memoText ? QStringLiteral("[%1]").arg(e) : e; };
    auto* data = new QTreeWidgetItem(tree, {QStringLiteral("Conjuntos de dados")});
    for (const DesignerDataSet& ds : dataSets()) {
        auto* dsi = new QTreeWidgetItem(data, {ds.userName});
        for (const QString& f : ds.fields) {
            auto* fi = new QTreeWidgetItem(dsi, {f});
            fi->setData(0, Qt::UserRole, wrap(QStringLiteral("<%1.\"%2\">").arg(ds.userName, f)));
        }
    }
    data->setExpanded(true);
    auto* vars = new QTreeWidgetItem(tree, {QStringLiteral("Variáveis")});
    for (const auto& var : variables()) {
        auto* vi = new QTreeWidgetItem(vars, {var.first});
        vi->setData(0, Qt::UserRole, wrap(QStringLiteral("<%1>").arg(var.first)));
    }
    vars->setExpanded(true);
    auto* sys = new QTreeWidgetItem(tree, {QStringLiteral("Variáveis do sistema")});
    // Inserted without the angle brackets used for template variables: Page gives "[Page]" in
    // running text and "Page" in an expression.
    for (const char* s : {"Date", "Time", "Now", "Page", "Page#", "TotalPages#", "Line", "Line#", "CopyName#"}) {
        auto* si = new QTreeWidgetItem(sys, {QString::fromLatin1(s)});
        si->setData(0, Qt::UserRole, wrap(QString::fromLatin1(s)));
    }
    auto* funcs = new QTreeWidgetItem(tree, {QStringLiteral("Funções")});
    for (const QString& f : designerFunctionNames()) {
        auto* fi = new QTreeWidgetItem(funcs, {f});
        // Inserts the opening part only, "[SUM(" or "SUM(", so the cursor stands where the
        // arguments go; the user closes the parenthesis and the bracket.
        fi->setData(0, Qt::UserRole, (memoText ? QStringLiteral("[") : QString()) + f + QStringLiteral("("));
    }
    connect(tree, &QTreeWidget::itemDoubleClicked, &dlg, [editor](QTreeWidgetItem* item, int) {
        const QString insert = item->data(0, Qt::UserRole).toString();
        // Captions and dataset names carry no insert text, so double-clicking them only has the
        // tree's usual effect. Other items replace the editor's selection, or go in at the cursor,
        // and the focus returns to the editor so that typing can continue.
        if (!insert.isEmpty()) {
            editor->insertPlainText(insert);
            editor->setFocus();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancelar"));
    // A button with the action role does not close the dialog, so the text can be checked as often
    // as wanted.
    auto* check = buttons->addButton(QStringLiteral("Verificar"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("btnVerificar"));
    // The engine's own parser says whether it can be read.
    const auto problem = [editor, memoText]() -> QString {
        // Gives empty text when the content parses, else the parser's message. A blank expression
        // is accepted without parsing, which allows an attribute to be emptied; running text is
        // parsed even when blank. The parsed result is dropped, as only success matters here.
        const QString t = editor->toPlainText();
        try {
            if (memoText)
                TextTemplate::parse(t);
            else if (!t.trimmed().isEmpty())
                parseExpression(t);
        } catch (const ReportError& e) {
            return e.message();
        }
        return QString();
    };
    connect(check, &QPushButton::clicked, &dlg, [problem] {
        const QString p = problem();
        if (p.isEmpty())
            qv::ui::ShowInformation(
                QStringLiteral("Editor de Expressões"), QStringLiteral("A expressão está correta."));
        else
            qv::ui::ShowError(QStringLiteral("Atenção"), p);
    });
    // OK runs the same check as the button and keeps the dialog open on failure, so text that does
    // not parse is not handed to the caller and the user can correct it.
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&dlg, problem] {
        const QString p = problem();
        if (!p.isEmpty()) {
            qv::ui::ShowError(QStringLiteral("Atenção"), p);
            return;
        }
        dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    v->addWidget(buttons);
    editor->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The only place where the caller's text changes. True means accepted, not necessarily
    // different.
    text = editor->toPlainText();
    return true;
}

// ---------------------------------------------------------------------------
// Rich texts, with the platform's rich-text editor

bool ReportDesigner::editRichText(quint32 id)
{
    // Returns true only when a changed document has been written to the node; an unknown id,
    // Cancel and an unmodified text all return false.
    TemplateNode* n = node(id);
    if (!n)
        return false;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmEditorTextoFormatado"));
    dlg.setWindowTitle(QStringLiteral("Texto Formatado - %1").arg(n->attribute(u"Name")));
    dlg.resize(900, 620);
    auto* v = new QVBoxLayout(&dlg);
    v->setContentsMargins(0, 0, 0, 6);
    auto* rich = new qv::ui::TRichTextEditor(&dlg);
    v->addWidget(rich, 1);
    const QByteArray rtf = n->attribute(u"RichText").toUtf8();
    // The formatted document has priority. If it is empty, the editor is given the plain text from
    // RichEdit.PlainText or, failing that, from Text.
    rich->LoadRtf(!rtf.isEmpty() ? rtf : n->attribute(u"RichEdit.PlainText", n->attribute(u"Text")).toUtf8());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Leaving through the editor's own exit command counts as Cancel, so changes are dropped.
    connect(rich, &qv::ui::TRichTextEditor::exitRequested, &dlg, &QDialog::reject);
    v->addWidget(buttons);
    // OK without a modification stops here, which keeps the stored RTF exactly as it was instead
    // of replacing it with the editor's own rendering of the same document.
    if (dlg.exec() != QDialog::Accepted || !rich->IsModified())
        return false;
    // Latin-1 maps each byte to one character, so the toLatin1() call below recovers exactly the
    // bytes that SaveRtf() returned.
    const QString written = QString::fromLatin1(rich->SaveRtf());
    edit([&] {
        // Found again by id, since n was obtained before the dialog ran its own event loop. Both
        // attributes change inside the same edit, so the plain text cannot be left behind the
        // formatted one.
        TemplateNode* t = node(id);
        t->setAttribute(QStringLiteral("RichText"), written);
        // The plain text other readers fall back on follows the document.
        if (t->hasAttribute(u"RichEdit.PlainText"))
            t->setAttribute(QStringLiteral("RichEdit.PlainText"), qv::text::rtfToPlainText(written.toLatin1()));
    });
    return true;
}

} // namespace qv::report
