// Writes the typed names of the dataset catalog (platform/catalog/nomes.h): one
// header per catalog file, beside it in the build tree.
//
//   catalog_nomes <output folder> <source folder> <file.json>...
//
// Every file is read and the catalog validated first (a dataset's fields may come
// from a provider of another file); a header is written only when its text
// changed, so that what includes it is not rebuilt for nothing.
#include "platform/catalog/catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace qv::catalog;

namespace {

// Matched with case, so get and new are refused while a field spelled GET or NEW passes.
const QSet<QString>& reservados()
{
    // What the generated structs declare themselves, and C++ words a name could be.
    static const QSet<QString> r = {QStringLiteral("Nome"), QStringLiteral("Campo"), QStringLiteral("Param"),
        QStringLiteral("Params"), QStringLiteral("De"), QStringLiteral("get"), QStringLiteral("campo"),
        QStringLiteral("parametro"), QStringLiteral("delete"), QStringLiteral("new"), QStringLiteral("default"),
        QStringLiteral("register"), QStringLiteral("class"), QStringLiteral("struct"), QStringLiteral("int")};
    return r;
}

// Tells whether a catalog name can stand in the generated code unchanged: an ASCII letter or
// underscore first, then letters, digits or underscores, and none of the reserved words. COD1
// passes; 1COD, COD-1 and an empty name fail.
bool identificador(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(nome).hasMatch() && !reservados().contains(nome);
}

// The values of each kind parameter of a provider (a parameter its conditions test
// in `when`), named after the one search parameter the condition of that value
// references. Values without such a condition (every row, two parameters) stay
// unnamed; so do two values that would take one name.
QMap<QString, QMap<QString, int>> tiposDeBusca(const ProviderDef& p)
{
    // An empty string among the names marks a condition that references no search parameter or
    // several of them.
    QMap<QString, QMap<QString, QSet<QString>>> achados; // kind parameter -> value -> names
    // Collected over every condition before any name is taken: a parameter tested by one condition
    // may be referenced in the SQL of another, and there it is still a selector, not a search
    // parameter.
    QSet<QString> tipos;
    for (const Condition& c : p.where)
        for (const ValueTest& t : c.when)
            tipos.insert(t.ref.name.toUpper());
    for (const Condition& c : p.where) {
        // Only a condition with one test of one value ties that value to a name. A test on a
        // second occurrence (#2) of a repeated parameter is passed over too, because the result is
        // keyed by the parameter's name alone.
        if (c.when.size() != 1 || c.when[0].values.size() != 1 || c.when[0].ref.occurrence != 1)
            continue;
        bool ok = false;
        // The names become int constants, so a value that is not a whole number gets none.
        const int valor = c.when[0].values[0].toInt(&ok);
        if (!ok)
            continue;
        // Upper-cased, so that {EmpCodigo} and {EMPCODIGO} in one condition count as a single
        // reference.
        QSet<QString> refs;
        for (const ValueRef& r : referencesIn(c.sql))
            if (!r.master && !r.session && !tipos.contains(r.name.toUpper()))
                refs.insert(r.name.toUpper());
        // A condition on TP = 1 whose SQL uses only {EMPCODIGO} adds EMPCODIGO under TP, 1. One
        // that uses {DATAINI} and {DATAFIM} adds the empty name, which keeps value 1 unnamed even
        // if another condition for it has a single reference.
        if (refs.size() == 1)
            achados[c.when[0].ref.name.toUpper()][QString::number(valor)].insert(*refs.begin());
        else
            achados[c.when[0].ref.name.toUpper()][QString::number(valor)].insert(QString());
    }
    QMap<QString, QMap<QString, int>> r;
    for (auto t = achados.cbegin(); t != achados.cend(); ++t) {
        QMap<QString, int> nomes;
        // Names met under more than one value. They are removed after the loop and not at once;
        // otherwise a third value with the same name would find it free again and keep it.
        QSet<QString> repetidos;
        for (auto v = t.value().cbegin(); v != t.value().cend(); ++v) {
            // Several conditions may share a value as long as they all lead to the same name; two
            // different names leave the value without one.
            if (v.value().size() != 1 || v.value().begin()->isEmpty())
                continue;
            const QString nome = *v.value().begin();
            if (nomes.contains(nome))
                repetidos.insert(nome);
            nomes.insert(nome, v.key().toInt());
        }
        for (const QString& n : repetidos)
            nomes.remove(n);
        // A parameter with no named value is left out, so an empty result tells the caller that
        // there is nothing to write for this provider.
        if (!nomes.isEmpty() && identificador(t.key()))
            r.insert(t.key(), nomes);
    }
    return r;
}

// Names the file gives itself to values that no condition tells apart (a value
// that lists every row in scope): a provider's "kinds", {"TIPOPARAMETRO2":
// {"TODOS": 1}}. A name is a C++ name, its parameter one of the provider's.
void tiposDoArquivo(const QJsonObject& raiz, const ProviderDef& p, QMap<QString, QMap<QString, int>>& tipos,
    const QString& relativo, QStringList* erros)
{
    // Works on the file's raw JSON and finds the provider by name and server class together. It
    // runs after tiposDeBusca and adds to that result, so names from conditions are already there
    // to be checked against.
    for (const QJsonValue& v : raiz.value(QStringLiteral("providers")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("name")).toString() != p.name
            || o.value(QStringLiteral("serverClass")).toString() != p.serverClass)
            continue;
        const QJsonObject kinds = o.value(QStringLiteral("kinds")).toObject();
        for (auto k = kinds.constBegin(); k != kinds.constEnd(); ++k) {
            // Upper case, like the keys from tiposDeBusca, so that both sources land in the same
            // entry.
            const QString param = k.key().toUpper();
            const bool declarado = std::any_of(p.params.cbegin(), p.params.cend(),
                [&](const ParamDef& d) { return d.name.compare(param, Qt::CaseInsensitive) == 0; });
            if (!declarado || !identificador(param)) {
                *erros << QStringLiteral("%1: %2 kinds: no parameter %3").arg(relativo, p.name, k.key());
                continue;
            }
            const QJsonObject nomes = k.value().toObject();
            for (auto n = nomes.constBegin(); n != nomes.constEnd(); ++n) {
                if (!identificador(n.key()) || !n.value().isDouble()) {
                    *erros << QStringLiteral("%1: %2 kinds of %3: \"%4\" is no name with a number")
                                  .arg(relativo, p.name, param, n.key());
                    continue;
                }
                // Repeating a name with the number its condition already gave is accepted. If the
                // conditions gave EMPCODIGO = 2 and the file says 3, the entry is reported and the
                // first number stays.
                if (tipos[param].contains(n.key()) && tipos[param].value(n.key()) != n.value().toInt()) {
                    *erros << QStringLiteral("%1: %2 kinds of %3: %4 names another value than its condition")
                                  .arg(relativo, p.name, param, n.key());
                    continue;
                }
                // Creates the parameter's entry when the conditions gave none, so a parameter
                // named only by the file gets its struct as well.
                tipos[param].insert(n.key(), n.value().toInt());
            }
        }
    }
}

// The longer prefix has to be tested first: TdmArqConsulta gives ArqConsulta, where the bare T
// rule would give dmArqConsulta. A module called just Tdm gives an empty string, which cabecalho
// refuses.
QString namespaceDoModulo(const QString& modulo)
{
    if (modulo.startsWith(QLatin1String("Tdm")))
        return modulo.mid(3);
    if (modulo.startsWith(QLatin1Char('T')))
        return modulo.mid(1);
    return modulo;
}

bool escreveSeMudou(const QString& caminho, const QByteArray& texto, QString* erro)
{
    // An unreadable or absent header counts as changed and goes on to be written.
    QFile atual(caminho);
    if (atual.open(QIODevice::ReadOnly) && atual.readAll() == texto)
        return true;
    // Closed before the replacement, since on Windows an open handle can keep the file from being
    // replaced.
    atual.close();
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous header whole. A folder that mkpath could not create shows up here as a
    // failed open.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit()) {
        *erro = QStringLiteral("%1: %2").arg(caminho, f.errorString());
        return false;
    }
    return true;
}

// The fields a dataset shows: its entry's, or, for a detail that names none,
// those of the nested field of its master it is opened on (the provider's
// detail as it is), so that its grids and reads have typed names too.
const QVector<DataSetField>& camposDe(const Catalog& cat, const DataSetDef& d)
{
    // The result is a reference into the catalog, never to a temporary, so it holds only while the
    // catalog stays alive and unchanged. When no master field matches, the dataset's own list is
    // returned, which is empty at that point.
    if (!d.fields.isEmpty() || d.master.isEmpty())
        return d.fields;
    for (const DataSetDef& m : cat.dataSets())
        if (m.module == d.module && m.name.compare(d.master, Qt::CaseInsensitive) == 0)
            for (const DataSetField& f : m.fields)
                if (f.name.compare(d.masterField, Qt::CaseInsensitive) == 0)
                    return f.children;
    return d.fields;
}

// Builds the text of one header: the search kinds of the file's providers first, then a struct for
// each of its datasets. Faults are added to erros and the offending name is skipped, so one run
// can report several; main writes nothing once erros has an entry, so a partial text never reaches
// the disk.
QString cabecalho(const Catalog& cat, const QString& arquivo, const QString& relativo, QStringList* erros)
{
    QString modulo;
    QVector<const DataSetDef*> dataSets;
    // Compared as plain text, so arquivo has to be spelled as the catalog recorded it; main gives
    // the same string to addFile and to this function.
    for (const DataSetDef& d : cat.dataSets())
        if (d.sourceFile == arquivo) {
            // Pointers into the catalog, which must not be changed while the text is built.
            dataSets << &d;
            modulo = d.module;
        }
    QVector<const ProviderDef*> provedores;
    for (const ProviderDef& p : cat.providers())
        if (p.sourceFile == arquivo)
            provedores << &p;

    QString s;
    QTextStream o(&s);
    o << "#pragma once\n// Typed names of " << relativo
      << ", written by the build (platform/catalog/nomes.h).\n#include \"platform/catalog/nomes.h\"\n";
    // A file with tables alone still gets a header that can be included, and its module need not
    // give a namespace.
    if (dataSets.isEmpty() && provedores.isEmpty())
        return s;
    // Read again as JSON for the provider's "kinds" and for the module of a file without datasets.
    QJsonObject raiz;
    {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly))
            raiz = QJsonDocument::fromJson(f.readAll()).object();
    }
    if (modulo.isEmpty()) // providers only: the module the file names
        modulo = raiz.value(QStringLiteral("module")).toString();
    const QString ns = namespaceDoModulo(modulo);
    if (!identificador(ns)) {
        *erros << QStringLiteral("%1: module \"%2\" gives no namespace").arg(relativo, modulo);
        return {};
    }
    o << "\nnamespace catalogo::" << ns << " {\n";
    o << "\ninline constexpr QLatin1String Modulo(\"" << modulo << "\");\n";

    // Shared by provider namespaces and dataset structs, because both are declared in the same C++
    // namespace, where a common name would not compile.
    QSet<QString> usados;
    for (const ProviderDef* p : provedores) {
        auto tipos = tiposDeBusca(*p);
        tiposDoArquivo(raiz, *p, tipos, relativo, erros);
        // Leaves before the name is checked or claimed: a provider without search kinds writes
        // nothing and cannot clash.
        if (tipos.isEmpty())
            continue;
        if (usados.contains(p->name) || !identificador(p->name)) {
            *erros << QStringLiteral("%1: provider %2 gives no unique namespace").arg(relativo, p->name);
            continue;
        }
        usados.insert(p->name);
        o << "\n// Search kinds of " << p->name << " (" << p->serverClass
          << "): each value chooses the search parameter it is named after.\nnamespace " << p->name << " {\n";
        for (auto t = tipos.cbegin(); t != tipos.cend(); ++t) {
            o << "struct " << t.key() << " {\n";
            // The map runs in order of name; the constants are listed by value. {EMPCODIGO: 2,
            // EMPRAZAOSOCIAL: 1} comes out with EMPRAZAOSOCIAL first. Equal values fall back on
            // the name, so the order is fixed and an unchanged catalog gives an unchanged text.
            QVector<QPair<int, QString>> porValor;
            for (auto v = t.value().cbegin(); v != t.value().cend(); ++v)
                porValor.append({v.value(), v.key()});
            std::sort(porValor.begin(), porValor.end());
            for (const auto& [valor, nome] : porValor)
                o << "    static constexpr int " << nome << " = " << valor << ";\n";
            o << "};\n";
        }
        o << "} // namespace " << p->name << "\n";
    }

    for (const DataSetDef* d : dataSets) {
        if (usados.contains(d->name) || !identificador(d->name)) {
            *erros << QStringLiteral("%1: dataset %2 gives no unique name").arg(relativo, d->name);
            continue;
        }
        usados.insert(d->name);
        QStringList campos;
        for (const DataSetField& f : camposDe(cat, *d)) {
            if (!identificador(f.name)) {
                *erros << QStringLiteral("%1: %2.%3 is no name of C++").arg(relativo, d->name, f.name);
                continue;
            }
            if (!campos.contains(f.name))
                campos << f.name;
        }
        QStringList params;
        for (const ParamDef& p : d->params) {
            if (!identificador(p.name)) {
                *erros << QStringLiteral("%1: parameter %2 of %3 is no name of C++").arg(relativo, p.name, d->name);
                continue;
            }
            // A parameter declared more than once gets one constant and one accessor, under the
            // spelling met first. Two accessors of the same name would not compile.
            if (!params.contains(p.name, Qt::CaseInsensitive))
                params << p.name;
        }
        o << "\n// " << d->name;
        if (!d->provider.isEmpty())
            o << ": " << d->provider << " of " << d->serverClass;
        else if (!d->master.isEmpty())
            o << ": nested in " << d->master << "." << d->masterField;
        else if (d->memory)
            o << ": in memory";
        o << "\nstruct " << d->name << " : qv::catalog::DataSetTipado {\n";
        o << "    static constexpr QLatin1String Nome{\"" << d->name << "\"};\n";
        o << "    struct Campo {\n";
        for (const QString& c : campos)
            o << "        static constexpr QLatin1String " << c << "{\"" << c << "\"};\n";
        o << "    };\n";
        // A dataset without parameters gets neither Param nor, further down, Params(), so using
        // them on it is a compile error.
        if (!params.isEmpty()) {
            o << "    struct Param {\n";
            for (const QString& p : params)
                o << "        static constexpr QLatin1String " << p << "{\"" << p << "\"};\n";
            o << "    };\n";
        }
        o << "    // The dataset itself: the module's of this name or one built from this entry.\n";
        o << "    explicit " << d->name << "(qv::data::TClientDataSet* ds) : DataSetTipado(ds) { }\n";
        o << "    // The dataset of this name in a data module (TModuloDados::DataSet).\n";
        // A template, so that the header needs no include of the data module's class.
        o << "    template <typename M> static " << d->name << " De(const M* modulo)\n    {\n";
        o << "        return " << d->name << "(modulo->DataSet(QStringLiteral(\"" << d->name << "\")));\n    }\n";
        for (const QString& c : campos)
            o << "    qv::data::TField* " << c << "() const { return campo(QStringLiteral(\"" << c << "\")); }\n";
        if (!params.isEmpty()) {
            o << "    struct Parametros : qv::catalog::ParametrosTipados {\n";
            o << "        using ParametrosTipados::ParametrosTipados;\n";
            for (const QString& p : params)
                o << "        qv::data::TParam& " << p << "() const { return parametro(QStringLiteral(\"" << p
                  << "\")); }\n";
            o << "    };\n";
            o << "    Parametros Params() const { return Parametros(get()); }\n";
        }
        o << "};\n";
    }
    o << "\n} // namespace catalogo::" << ns << "\n";
    return s;
}

} // namespace

// Runs in steps, each entered only if the one before left no error: read every file, validate the
// catalog as a whole, build all texts, write them. Returns 0 on success, 1 when errors were
// printed and 2 for a wrong call.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name is the first argument, so four means at least one catalog file.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: catalog_nomes <output folder> <source folder> <file.json>...\n");
        return 2;
    }
    const QDir saida(args[1]);
    const QDir fonte(args[2]);
    Catalog cat;
    QStringList erros;
    const QStringList arquivos = args.mid(3);
    for (const QString& a : arquivos)
        cat.addFile(a, &erros);
    if (erros.isEmpty())
        erros = cat.validate();
    // Header path to its text. All texts are built before the first is written, so a fault in the
    // last file leaves every header as it was.
    QMap<QString, QString> textos;
    if (erros.isEmpty())
        for (const QString& a : arquivos) {
            const QString relativo = fonte.relativeFilePath(QFileInfo(a).absoluteFilePath());
            // Swaps the suffix and keeps the folders: core/catalog/ArqConsulta.json loses 4
            // characters and the dot, and becomes core/catalog/ArqConsulta.h under the output
            // folder.
            const QString h = relativo.left(relativo.size() - QFileInfo(a).suffix().size() - 1) + QStringLiteral(".h");
            textos.insert(saida.filePath(h), cabecalho(cat, a, relativo, &erros));
        }
    // The first failed write ends the loop; headers written before it stay in place.
    for (auto t = textos.cbegin(); erros.isEmpty() && t != textos.cend(); ++t) {
        QString erro;
        if (!escreveSeMudou(t.key(), t.value().toUtf8(), &erro))
            erros << erro;
    }
    for (const QString& e : erros)
        std::fprintf(stderr, "catalog_nomes: %s\n", qPrintable(e));
    return erros.isEmpty() ? 0 : 1;
}
