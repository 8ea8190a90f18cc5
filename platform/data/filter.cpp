// Filters and maintained aggregates: the expression library evaluated over the
// dataset's row storage.
#include "platform/data/dataset_p.h"
#include "platform/sys/clock.h"

#if __has_include("platform/data/expression.h")
#include "platform/data/expression.h"
// Without the expression header the two entry points still exist, so callers link either way, but
// both then throw EDatabaseError.
#define QV_HAVE_EXPRESSIONS 1
#endif

namespace qv::data::detail {

#ifdef QV_HAVE_EXPRESSIONS

namespace {

// Reads the fields of one row straight from the columns; calculated and lookup
// fields go through the field objects with the cursor's read slot on that row.
class TableRowReader final : public RowReader {
public:
    // The field-to-column numbers are taken once, so a reader fits the field list as it stood at
    // construction. A negative number marks a field without a stored column, which the getters
    // then read through slow().
    TableRowReader(TClientDataSet::Impl* d) : d_(d)
    {
        for (size_t i = 0; i < d->fields.size(); ++i)
            cols_.push_back(d->fieldCol(i));
        colp_.resize(cols_.size(), nullptr);
    }
    // Has to run before the getters, which all read row_. Column pointers are looked up again only
    // when d_->table is another object, so stepping through one table costs an assignment and a
    // comparison. The cached pointers hold as long as that table's cols vector is not reallocated.
    void setRow(uint32_t row)
    {
        row_ = row;
        if (d_->table != table_) {
            table_ = d_->table;
            for (size_t i = 0; i < cols_.size(); ++i)
                colp_[i] = cols_[i] >= 0 && table_ ? &table_->cols[size_t(cols_[i])] : nullptr;
        }
    }
    bool isNull(int field) const override
    {
        if (const Column* col = colp_[size_t(field)])
            return col->isNull(row_);
        return slow(field).isNull();
    }
    bool getInt(int field, qint64& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            out = col.i64(row_);
            return true;
        }
        const QVariant v = slow(field);
        if (v.isNull())
            return false;
        out = v.toLongLong();
        return true;
    }
    bool getFloat(int field, double& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            // BCD cells are integers scaled by a power of ten: cell 12345 with scale 2 reads as
            // 123.45.
            if (col.type == FieldType::BCD)
                out = double(col.i64(row_)) / double(pow10i(col.scale));
            else if (col.type == FieldType::Float)
                out = col.f64(row_);
            else
                out = double(col.i64(row_));
            return true;
        }
        const QVariant v = slow(field);
        if (v.isNull())
            return false;
        out = v.toDouble();
        return true;
    }
    // False means null, but also a double that Decimal cannot take over, so a caller cannot tell
    // the two apart.
    bool getDecimal(int field, Decimal& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            if (col.type == FieldType::BCD)
                out = Decimal(col.i64(row_), col.scale);
            else if (col.type == FieldType::Float)
                return Decimal::tryFromDouble(col.f64(row_), out);
            else
                out = Decimal::fromInt(col.i64(row_));
            return true;
        }
        const QVariant v = slow(field);
        return Decimal::fromVariant(v, out);
    }
    bool getBool(int field, bool& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            out = col.v[row_] != 0;
            return true;
        }
        const QVariant v = slow(field);
        if (v.isNull())
            return false;
        out = v.toBool();
        return true;
    }
    bool getString(int field, QStringView& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            out = col.text(row_);
            return true;
        }
        const QVariant v = slow(field);
        if (v.isNull())
            return false;
        // The view handed out does not own its characters, so the temporary string is kept here
        // until clearScratch(). When the vector grows, the strings are moved and their character
        // buffers stay where they are, so earlier views of the same row remain valid.
        scratch_.push_back(v.toString());
        out = scratch_.back();
        return true;
    }
    bool getDateTime(int field, ExprDateTime& out) const override
    {
        if (const Column* cp = colp_[size_t(field)]) {
            const Column& col = *cp;
            if (col.isNull(row_))
                return false;
            out = col.i64(row_);
            // Date cells count days while Time and DateTime cells already count milliseconds;
            // scaling here lets a date be compared with a timestamp.
            if (col.type == FieldType::Date)
                out *= kExprMsecsPerDay;
            return true;
        }
        const QVariant v = slow(field);
        if (v.isNull())
            return false;
        if (v.typeId() == QMetaType::QDate)
            out = exprDateTime(v.toDate());
        else if (v.typeId() == QMetaType::QTime)
            out = exprTime(v.toTime());
        else
            out = exprDateTime(v.toDateTime());
        return true;
    }
    void clearScratch() { scratch_.clear(); }
    bool hasScratch() const { return !scratch_.empty(); }

private:
    // Reads a field without a column through its field object, by pointing the dataset's shared
    // read slot at row_. Filter and CalcFields states are swapped for Browse during the read. Slot
    // and state are restored on the exception path too, otherwise the dataset would go on reading
    // this row after a failed Value().
    QVariant slow(int field) const
    {
        const uint32_t saved = d_->readOverride;
        const DataSetState st = d_->state;
        d_->readOverride = row_;
        if (st == DataSetState::Filter || st == DataSetState::CalcFields)
            d_->state = DataSetState::Browse;
        QVariant v;
        try {
            v = d_->fields[size_t(field)]->Value();
        } catch (...) {
            d_->readOverride = saved;
            d_->state = st;
            throw;
        }
        d_->readOverride = saved;
        d_->state = st;
        return v;
    }
    TClientDataSet::Impl* d_;
    std::vector<int> cols_;
    std::vector<const Column*> colp_;
    const Table* table_ = nullptr;
    uint32_t row_ = 0;
    mutable std::vector<QString> scratch_;
};

// Names match without regard to case and the first match wins. The index returned is the position
// in d->fields, the same number that TableRowReader and columnOf() take. Aggregate and nested
// dataset fields give the default ExprField, exactly as an unknown name does.
FieldResolver resolverFor(TClientDataSet::Impl* d)
{
    return [d](const QString& name) {
        ExprField ef;
        for (size_t i = 0; i < d->fields.size(); ++i) {
            if (d->fields[i]->FieldName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const TField* f = d->fields[i].get();
            if (f->Kind() == FieldKind::Aggregate || f->DataType() == FieldType::DataSet)
                return ef;
            ef.index = int(i);
            ef.type = f->DataType();
            return ef;
        }
        return ef;
    };
}

// Keeps a plain pointer to the dataset's Impl, which therefore has to outlive the predicate.
class ExprPredicate final : public RowPredicate {
public:
    ExprPredicate(TClientDataSet::Impl* d, Expression e) : d_(d), expr_(std::move(e)), reader_(d) { }
    bool matches(uint32_t row) override
    {
        if (expr_.isEmpty())
            return true;
        reader_.setRow(row);
        const bool r = expr_.matches(reader_);
        // Scratch strings are needed only while one row is evaluated; dropping them here keeps a
        // long scan from piling up text.
        if (reader_.hasScratch())
            reader_.clearScratch();
        return r;
    }
    size_t filterRows(const uint32_t* in, size_t n, uint32_t* out) override
    {
        if (expr_.isEmpty()) {
            if (out != in)
                std::copy(in, in + n, out);
            return n;
        }
        // The block-wise evaluation over whole columns is tried first; a negative result means it
        // does not apply, and the rows are then tested one by one. That second pass reads in from
        // the start, so when out is the same array it relies on the failed attempt having left it
        // intact.
        const qint64 byColumns = expr_.filterColumns([this](int field) { return columnOf(field); }, in, n, out);
        if (byColumns >= 0)
            return size_t(byColumns);
        // k cannot overtake i, so writing into the input array is fine: rows 4, 7, 9 with 7
        // rejected become 4, 9 in their old order.
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = in[i];
            reader_.setRow(r);
            if (expr_.matches(reader_))
                out[k++] = r;
            if (reader_.hasScratch())
                reader_.clearScratch();
        }
        return k;
    }

private:
    // A stored field's column as the expression reads it in blocks of rows.
    ExprColumn columnOf(int field) const
    {
        ExprColumn e;
        const int ci = field >= 0 && size_t(field) < d_->fields.size() ? d_->fieldCol(size_t(field)) : -1;
        // The default descriptor is the answer for a field with no column, for a bad index and
        // before a table exists.
        if (ci < 0 || !d_->table)
            return e;
        const Column& c = d_->table->cols[size_t(ci)];
        using K = ExprColumn::Kind;
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
            e.kind = K::Int;
            break;
        case FieldType::Float:
            e.kind = K::Float;
            break;
        case FieldType::BCD:
            e.kind = K::Scaled;
            break;
        case FieldType::Date:
            e.kind = K::Date;
            break;
        case FieldType::Time:
        case FieldType::DateTime:
            e.kind = K::DateTime;
            break;
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo:
            e.kind = K::Text;
            break;
        // Boolean, Blob and the other types not listed have no block form and return the default
        // descriptor as well.
        default:
            return e;
        }
        e.scale = c.scale;
        // These are raw pointers into the column's own storage, valid only until the column is
        // changed; they are fetched anew for each filterRows call.
        e.cells = c.v.data();
        e.nulls = c.nulls.data();
        e.texts = c.arena.data();
        return e;
    }
    TClientDataSet::Impl* d_;
    Expression expr_;
    TableRowReader reader_;
};

} // namespace

// Filter options are read at compile time only, so after a change of filterOptions the text must
// be compiled again. foNoPartialCompare is a negative flag and is inverted here.
std::shared_ptr<RowPredicate> compileFilter(TClientDataSet::Impl* d, const QString& text)
{
    ExprOptions opt;
    opt.caseInsensitive = d->filterOptions & foCaseInsensitive;
    opt.partialCompare = !(d->filterOptions & foNoPartialCompare);
    opt.now = [] { return qv::sys::Clock::now(); };
    Expression e = Expression::compileFilter(text, resolverFor(d), opt);
    return std::make_shared<ExprPredicate>(d, std::move(e));
}

// Makes a full pass over d->view on each call, so only the rows in the view count, not the whole
// table. With no table the result is that of a freshly reset accumulator.
QVariant computeAggregate(TClientDataSet::Impl* d, const QString& expression)
{
    ExprOptions opt;
    opt.now = [] { return qv::sys::Clock::now(); };
    AggregateExpression a = AggregateExpression::compile(expression, resolverFor(d), opt);
    a.reset();
    if (!d->table)
        return a.result();
    TableRowReader reader(d);
    for (const uint32_t r : d->view) {
        reader.setRow(r);
        a.accumulate(reader);
        reader.clearScratch();
    }
    QVariant v = a.result();
    // Whole results that fit 32 bits are returned as int: 42 becomes an int, 3000000000 stays a
    // qlonglong. Callers must accept either type.
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong x = v.toLongLong();
        if (x >= INT32_MIN && x <= INT32_MAX)
            v = QVariant(int(x));
    }
    return v;
}

#else

// Throws for an empty text too, unlike the compiled predicate, which can accept all rows for an
// empty expression.
std::shared_ptr<RowPredicate> compileFilter(TClientDataSet::Impl*, const QString& text)
{
    throw EDatabaseError(
        QStringLiteral("Expressão de filtro inválida: %1 (avaliador de expressões ausente)").arg(text));
}

QVariant computeAggregate(TClientDataSet::Impl*, const QString& expression)
{
    throw EDatabaseError(
        QStringLiteral("Expressão de agregado inválida: %1 (avaliador de expressões ausente)").arg(expression));
}

#endif

} // namespace qv::data::detail
