/*
 * Builds a one-sheet workbook in memory, with a title row, a header row and the data rows, and
 * packs its XML parts into an uncompressed zip. Writing a cell has side effects: it registers the
 * cell's format in Styles and its text in the shared string list, and the cell stores only their
 * indexes. The style sheet and the string table must therefore be produced after the last cell.
 * zipStored then lays out the finished parts as archive bytes.
 */
#include "utils/xlsx_writer.h"

#include <QHash>
#include <QtEndian>

#include <array>
#include <tuple>

namespace {

// Works on UTF-16 units; surrogate pairs pass through the default branch unchanged. Quotes are
// escaped too, because the sheet name ends up inside an attribute.
QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML 1.0.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r'))
                out += QLatin1Char(' ');
            else
                out += c;
        }
    }
    return out;
}

QString argb(const QColor &color)
{
    // The colour's own alpha is dropped and full opacity put in front: #1a2b3c becomes FF1A2B3C.
    return QStringLiteral("FF") + color.name(QColor::HexRgb).mid(1).toUpper();
}

// Column letters have no zero digit, so each round subtracts one before dividing. Index 25 gives
// Z. Index 27 starts with n = 28: 27 % 26 = 1 gives B, then n = 1 gives A in front, so the name is
// AB.
QString columnName(int index)
{
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Everything that sets one cell format apart from another. Equality over all fields is what lets
// Styles share formats, so a new field takes part in the comparison by itself.
struct Style {
    bool bold = false;
    double size = 11;
    std::optional<QColor> color;
    std::optional<QColor> fill;
    bool border = false;
    bool operator==(const Style &) const = default;
};

// Fonts, fills and cell formats in the order first used; index 0 of each is the plain default.
class Styles {
public:
    Styles()
    {
        // Has to equal the font of a default Style, so that format 0 resolves to font 0.
        m_fonts.append({false, 11, std::nullopt});
        m_fills.append(std::nullopt);
        m_fills.append(std::nullopt); // the gray125 pattern every workbook holds at index 1
        m_xfs.append(Style{});
    }
    // Returns the position of an equal format, adding it when it is new. Entries are never removed
    // or reordered, so an index already written into a cell stays valid.
    int index(const Style &style)
    {
        const qsizetype at = m_xfs.indexOf(style);
        if (at >= 0)
            return int(at);
        m_xfs.append(style);
        return int(m_xfs.size() - 1);
    }
    // Resolves every format to a font and a fill id, then writes the lists. Call it after the last
    // index(), or cells would refer to formats absent from the output.
    QByteArray xml()
    {
        QList<int> fontOf, fillOf;
        for (const Style &s : m_xfs) {
            const Font font{s.bold, s.size, s.color};
            qsizetype f = m_fonts.indexOf(font);
            if (f < 0) {
                m_fonts.append(font);
                f = m_fonts.size() - 1;
            }
            fontOf.append(int(f));
            // Id 0 stands for no fill.
            int fill = 0;
            if (s.fill) {
                qsizetype at = -1;
                // The two reserved entries are passed over, so solid fills are numbered from 2.
                for (qsizetype i = 2; i < m_fills.size(); ++i)
                    if (m_fills[i] == s.fill)
                        at = i;
                if (at < 0) {
                    m_fills.append(s.fill);
                    at = m_fills.size() - 1;
                }
                fill = int(at);
            }
            fillOf.append(fill);
        }
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                     "<styleSheet xmlns=\"http://schemas.openxmlformats.org/"
                                     "spreadsheetml/2006/main\">");
        // The counts are final only now, since the loop above may have added fonts and fills.
        out += QStringLiteral("<fonts count=\"%1\">").arg(m_fonts.size());
        for (const Font &font : m_fonts) {
            out += QStringLiteral("<font>");
            if (std::get<0>(font))
                out += QStringLiteral("<b/>");
            out += QStringLiteral("<sz val=\"%1\"/>").arg(std::get<1>(font));
            if (std::get<2>(font))
                out += QStringLiteral("<color rgb=\"%1\"/>").arg(argb(*std::get<2>(font)));
            out += QStringLiteral("<name val=\"Calibri\"/><family val=\"2\"/></font>");
        }
        out += QStringLiteral("</fonts><fills count=\"%1\">").arg(m_fills.size());
        // These two literals stand for the reserved entries 0 and 1, which the count above
        // includes. The loop after them therefore starts at 2.
        out += QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"
                              "<fill><patternFill patternType=\"gray125\"/></fill>");
        for (qsizetype i = 2; i < m_fills.size(); ++i)
            out += QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"%1\"/>"
                                  "<bgColor indexed=\"64\"/></patternFill></fill>")
                       .arg(argb(*m_fills[i]));
        // Border 0 is empty and border 1 is thin on all four sides; the formats below choose
        // between them by s.border.
        out += QStringLiteral("</fills><borders count=\"2\"><border><left/><right/><top/><bottom/>"
                              "<diagonal/></border>"
                              "<border><left style=\"thin\"><color auto=\"1\"/></left>"
                              "<right style=\"thin\"><color auto=\"1\"/></right>"
                              "<top style=\"thin\"><color auto=\"1\"/></top>"
                              "<bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border>"
                              "</borders>");
        // The base format that each cell format names with xfId 0.
        out += QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                              "borderId=\"0\"/></cellStyleXfs>");
        out += QStringLiteral("<cellXfs count=\"%1\">").arg(m_xfs.size());
        for (qsizetype i = 0; i < m_xfs.size(); ++i) {
            const Style &s = m_xfs[i];
            out += QStringLiteral("<xf numFmtId=\"0\" fontId=\"%1\" fillId=\"%2\" borderId=\"%3\" xfId=\"0\"")
                       .arg(fontOf[i])
                       .arg(fillOf[i])
                       .arg(s.border ? 1 : 0);
            // Id 0 is the default, so the apply flags are written only for a font or fill that
            // differs from it.
            if (fontOf[i])
                out += QStringLiteral(" applyFont=\"1\"");
            if (fillOf[i])
                out += QStringLiteral(" applyFill=\"1\"");
            if (s.border)
                out += QStringLiteral(" applyBorder=\"1\"");
            out += QStringLiteral("/>");
        }
        out += QStringLiteral("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
                              "builtinId=\"0\"/></cellStyles></styleSheet>");
        return out.toUtf8();
    }

private:
    using Font = std::tuple<bool, double, std::optional<QColor>>;
    QList<Font> m_fonts;
    QList<std::optional<QColor>> m_fills;
    QList<Style> m_xfs;
};

// The zip checksum (CRC-32, reflected polynomial 0xEDB88320).
quint32 crc32Of(const QByteArray &data)
{
    // Built once, on first use. Each entry is the remainder of one byte value after eight shift
    // steps: 128 shifts down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, so empty data gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, quint16 value)
{
    // Zip fields are little-endian whatever the host's byte order, so 0x0800 is stored as 00 08.
    // The explicit length in append() matters because the bytes may be zero.
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

// Writes a local header and the data for each part into one buffer while gathering the matching
// directory records in another. The directory follows the last part, and an end record that points
// to it closes the archive. Sizes and offsets are 32-bit fields, name lengths and the part count
// 16-bit ones, so the input has to stay within those ranges.
QByteArray zipStored(const QList<std::pair<QString, QByteArray>> &parts)
{
    // A fixed time stamp (1 January 2020) keeps equal workbooks byte for byte equal.
    constexpr quint16 kDosTime = 0;
    // A DOS date holds the years since 1980 above four bits of month and five of day: 40 << 9,
    // plus 1 << 5, plus 1, is 0x5021.
    constexpr quint16 kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
    QByteArray out;
    QByteArray central;
    for (const auto &[name, data] : parts) {
        const QByteArray path = name.toUtf8();
        const quint32 crc = crc32Of(data);
        // Taken before the header is appended, because the directory record must point to the
        // start of that header.
        const quint32 offset = quint32(out.size());
        // Signature of a local file header; its bytes come out as "PK" followed by 3 and 4.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        put16(out, 0);      // stored
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        // Compressed and uncompressed size are the same, as the data is stored as it is.
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        // The length counts UTF-8 bytes, not characters. The zero after it says there is no extra
        // field.
        put16(out, quint16(path.size()));
        put16(out, 0);
        out += path;
        out += data;

        // The directory record repeats the checksum, sizes and name of the local header, and the
        // two must agree.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, quint32(data.size()));
        put16(central, quint16(path.size()));
        // Extra field length, comment length, disk number and internal attributes, followed by the
        // 32-bit external attributes, all unused here.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += path;
    }
    // Must be read before the directory is appended, since the end record gives the place where
    // the directory starts.
    const quint32 centralAt = quint32(out.size());
    out += central;
    // End record: two disk numbers, the entry count for this disk and in total, the directory's
    // size and offset, and an empty comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(parts.size()));
    put16(out, quint16(parts.size()));
    put32(out, quint32(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

QByteArray encodeXlsx(const ReportTable &table)
{
    // The header alone decides how many columns the sheet has; without one there is no workbook
    // and the result is empty.
    const int columns = int(table.header.size());
    if (columns == 0)
        return {};
    Styles styles;
    QStringList strings;
    QHash<QString, int> stringIndex;
    // Gives the index of a text in the shared string table. The list keeps the order of first use,
    // which is the numbering the cells rely on, and the hash spares a search through it. A
    // repeated text gets its first index back.
    const auto shared = [&](const QString &text) {
        const auto at = stringIndex.constFind(text);
        if (at != stringIndex.cend())
            return at.value();
        strings.append(text);
        stringIndex.insert(text, int(strings.size() - 1));
        return int(strings.size() - 1);
    };
    const auto cellXml = [&](const QString &ref, const ReportCell &cell, double size) {
        const int style = styles.index({cell.bold, size, cell.color, cell.fill, cell.border});
        // A number stands in the cell itself, while a text cell is marked t="s" and holds only an
        // index into the string table.
        if (cell.isNumber())
            return QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>").arg(ref).arg(style).arg(cell.text());
        return QStringLiteral("<c r=\"%1\" s=\"%2\" t=\"s\"><v>%3</v></c>")
            .arg(ref)
            .arg(style)
            .arg(shared(cell.text()));
    };

    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                   "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                                   "officeDocument/2006/relationships\">");
    // Two rows are added for title and header: 4 columns and 10 data rows give A1:D12.
    sheet += QStringLiteral("<dimension ref=\"A1:%1%2\"/>")
                 .arg(columnName(columns - 1))
                 .arg(table.rows.size() + 2);
    sheet += QStringLiteral("<sheetData><row r=\"1\">");
    ReportCell title(table.title, true);
    title.border = false;
    sheet += cellXml(QStringLiteral("A1"), title, table.titleSize);
    sheet += QStringLiteral("</row><row r=\"2\">");
    for (int c = 0; c < columns; ++c) {
        // A copy, so the default fill does not touch the caller's table. A header cell's own fill
        // takes precedence.
        ReportCell cell = table.header[c];
        if (!cell.fill)
            cell.fill = table.headerFill;
        sheet += cellXml(columnName(c) + QLatin1Char('2'), cell, 11);
    }
    sheet += QStringLiteral("</row>");
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        // Sheet rows count from 1 and the first two are taken, so data row 0 lands in row 3.
        const QString row = QString::number(r + 3);
        sheet += QStringLiteral("<row r=\"%1\">").arg(row);
        // A short row leaves its remaining cells out, and cells beyond the header's last column
        // are not written.
        for (int c = 0; c < columns && c < table.rows[r].size(); ++c)
            sheet += cellXml(columnName(c) + row, table.rows[r][c], 11);
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData>");
    // The title spans all columns. With a single column there is nothing to merge, and the format
    // expects this element after sheetData.
    if (columns > 1)
        sheet += QStringLiteral("<mergeCells count=\"1\"><mergeCell ref=\"A1:") + columnName(columns - 1) +
                 QStringLiteral("1\"/></mergeCells>");
    sheet += QStringLiteral("</worksheet>");

    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "count=\"%1\" uniqueCount=\"%1\">")
                      .arg(strings.size());
    // The order must stay that of the list, because cells refer to texts by position. The preserve
    // attribute keeps leading and trailing blanks.
    for (const QString &text : strings)
        sst +=
            QStringLiteral("<si><t xml:space=\"preserve\">") + xmlEscaped(text) + QStringLiteral("</t></si>");
    sst += QStringLiteral("</sst>");

    const QString sheetName =
        xmlEscaped(table.sheetName.isEmpty() ? QStringLiteral("Sheet1") : table.sheetName);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // Declares the content type of each part. The part names here must match the paths handed to
    // zipStored below, apart from the leading slash.
    const QByteArray types = head +
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" "
                             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                             "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                             "</Types>";
    // The package's entry point, which leads a reader to the workbook part.
    const QByteArray rels =
        head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        head +
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"" +
        sheetName.toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // rId1 is the id the sheet element above refers to. Targets are relative to the xl folder,
    // where the workbook lies.
    const QByteArray workbookRels =
        head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/styles\" Target=\"styles.xml\"/>"
               "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    const QByteArray sheetBytes = sheet.toUtf8();
    // styles.xml() runs only here, once every cell has registered its format.
    return zipStored({{QStringLiteral("[Content_Types].xml"), types},
                      {QStringLiteral("_rels/.rels"), rels},
                      {QStringLiteral("xl/workbook.xml"), workbook},
                      {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
                      {QStringLiteral("xl/styles.xml"), styles.xml()},
                      {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
                      {QStringLiteral("xl/worksheets/sheet1.xml"), sheetBytes}});
}
