#pragma once
// The report template: pages of bands of objects, as read from a template file
// (docs/reports.md describes the XML). Coordinates of bands and objects are in
// design pixels (1/96 inch); paper sizes and margins in millimetres.
#include "platform/report/expression.h"
#include "platform/report/format.h"
#include "platform/report/templatedoc.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

namespace qv::report {

enum class BandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Child,
    ColumnHeader,
    ColumnFooter,
    Overlay
};

enum class ObjectType { Memo, Picture, Line, Shape, Barcode, Rich };

enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, DiagonalDown, DiagonalUp };
enum class StretchMode { None, ActualHeight, MaxHeight };
// How an object moves when an object above it in its band grows.
enum class ShiftMode { Always, DontShift, WhenOverlapped };

struct FrameDef {
    int sides = 0; // FrameSide bits
    double width = 1.0; // design pixels
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

struct ObjectDef {
    ObjectType type = ObjectType::Memo;
    QString name;
    QRectF rect; // relative to the band
    bool visible = true;
    ShiftMode shift = ShiftMode::Always;
    QString dataSet; // DataSetName
    QString dataField; // DataField

    // Memo
    QString text;
    bool allowExpressions = true;
    QString openDelimiter = QStringLiteral("[");
    QString closeDelimiter = QStringLiteral("]");
    QFont font; // point size set
    QColor fontColor = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    StretchMode stretch = StretchMode::None;
    FrameDef frame;
    QColor fill; // invalid: transparent
    double gapX = 2.0, gapY = 1.0, lineSpacing = 2.0;
    bool hideZeros = false;
    bool clipped = true;
    int rotation = 0; // 0, 90, 180, 270
    DisplayFormat displayFormat;

    // Picture
    QString fileLink; // expression or path of a picture file
    QByteArray richText; // rich text: the template's own RTF (RichText)
    QByteArray pictureData; // picture kept in the template
    bool keepAspectRatio = true;
    bool center = false;
    bool stretched = true;

    // Line and shape
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 2.0; // round-rectangle corner, in tenths of the shorter side

    // Barcode
    QString barType; // "bcCode128", "bcCodeEAN13", "bcCodeQR", ...
    QString expression; // what to encode (an expression); else text
    bool showText = true;

    // Parsed once when the template is read.
    std::shared_ptr<TextTemplate> compiledText;
    std::shared_ptr<ExprNode> compiledExpression;
    // True when the text is one field reference (shown with the field's display text).
    bool plainField = false;
};

struct BandDef {
    BandType type = BandType::MasterData;
    QString name;
    double top = 0, height = 0;
    bool visible = true;
    QString dataSet; // data bands: the dataset's user name
    int rowCount = 0; // data bands without a dataset: rows to print
    bool startNewPage = false;
    bool printIfDetailEmpty = false;
    bool reprintOnNewPage = false;
    bool stretched = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool keepTogether = false;
    bool keepHeader = false; // data bands: the header stays with the first row
    bool allowSplit = false; // may be cut at the foot of a sheet, the rest on the next
    int columns = 1; // data bands: rows side by side, across then down
    double columnWidth = 0; // design pixels; 0: the band's objects' width
    double columnGap = 0; // design pixels
    QString condition; // group header
    std::shared_ptr<ExprNode> compiledCondition;
    QString child; // name of the child band printed after this one
    std::vector<ObjectDef> objects;
};

struct PageDef {
    QString name;
    bool visible = true;
    double paperWidth = 210, paperHeight = 297; // millimetres, as laid out
    bool landscape = false;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    bool titleBeforeHeader = true;
    bool resetPageNumbers = false;
    QString dataSet; // DataSet: the page is printed once per row of it
    int columns = 1; // the data area in columns, filled down then across
    double columnWidth = 0; // millimetres; 0: the printable width / columns
    QVector<double> columnPositions; // millimetres from the left margin; empty: i * columnWidth
    std::vector<BandDef> bands;
};

struct ReportTemplate {
    std::vector<PageDef> pages;
    // Variables the template declares, with their default values (expressions).
    QVector<QPair<QString, QString>> variables;
    // Kept for the designer's sake only: a template's script is never run.
    QString scriptText;
    QString name;
};

// Reads a template from its XML text; throws ReportError naming what is wrong.
ReportTemplate parseTemplate(const QByteArray& xml);
ReportTemplate parseTemplate(const TemplateDocument& doc);

// One element of a template document as the engine reads it (what the designer
// shows of what it edits); each throws ReportError as parseTemplate does.
bool templateBandType(const TemplateNode& node, BandType* type);
bool templateObjectType(const TemplateNode& node, ObjectType* type);
PageDef readTemplatePage(const TemplateNode& page); // without its bands
QFont templatePageFont(const TemplateNode& page); // the default font of its objects
BandDef readTemplateBand(const TemplateNode& band); // without its objects
ObjectDef readTemplateObject(const TemplateNode& object, const QFont& pageFont);

double mmToPx(double mm);
double pxToMm(double px);

} // namespace qv::report
