#include "link/ports/device_paths.h"
#include "link/ports/serial_port_listing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tirno::PortDirectory;
using tirno::SerialPortDescription;

// Lets the struct be stored in a QVariant, which is how Qt Test carries column values from the
// _data function to the test.
Q_DECLARE_METATYPE(SerialPortDescription)

namespace {

// A port with every field the listing prints filled in.
SerialPortDescription ftdiAdapter() {
    SerialPortDescription port;
    port.systemLocation = QStringLiteral("/dev/ttyUSB0");
    port.stablePath =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    port.description = QStringLiteral("FT232R USB UART");
    port.manufacturer = QStringLiteral("FTDI");
    port.serialNumber = QStringLiteral("A50285BI");
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    return port;
}

// Only the location is set, as for a port that reports nothing about itself; the other fields must
// be printed as "-".
SerialPortDescription onBoardPort() {
    SerialPortDescription port;
    port.systemLocation = QStringLiteral("/dev/ttyS0");
    return port;
}

// Starts from the default directory and replaces only the entries named, so those not given keep
// their default devices.
PortDirectory mapped(std::initializer_list<std::pair<int, const char*>> entries) {
    PortDirectory directory;
    for (const auto& [number, device] : entries) {
        directory.map(number, QString::fromLatin1(device));
    }
    return directory;
}

} // namespace

class PortListingTest : public QObject {
    Q_OBJECT
private slots:
    void formatsEachPort_data();
    void formatsEachPort();
    void saysWhenThereIsNoPort();
    void findsTheStableLink_data();
    void findsTheStableLink();
};

void PortListingTest::formatsEachPort_data() {
    QTest::addColumn<SerialPortDescription>("port");
    QTest::addColumn<PortDirectory>("directory");
    QTest::addColumn<QString>("expected");

    // The lines shared by the adapter rows; each row adds the "Port list" line, the only one that
    // depends on the directory.
    const QString ftdiLines =
        QStringLiteral("/dev/ttyUSB0\n"
                       "  by-id:         "
                       "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
                       "  description:   FT232R USB UART\n"
                       "  manufacturer:  FTDI\n"
                       "  serial number: A50285BI\n"
                       "  VID:PID:       0403:6001\n");
    QTest::newRow("an adapter no entry opens")
        << ftdiAdapter() << PortDirectory()
        << ftdiLines + QStringLiteral("  Port list:     - (no COM entry opens it)\n");
    QTest::newRow("an adapter assigned by its system location")
        << ftdiAdapter() << mapped({{2, "/dev/ttyUSB0"}})
        << ftdiLines + QStringLiteral("  Port list:     COM2\n");
    // An entry counts as opening the port whether it holds the by-id link or the system location.
    // COM1 uses one and COM6 the other, and both are listed in ascending order.
    QTest::newRow("an adapter assigned by its by-id link to two entries")
        << ftdiAdapter()
        << mapped({{1, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
                   {6, "/dev/ttyUSB0"}})
        << ftdiLines + QStringLiteral("  Port list:     COM1, COM6\n");

    // Identifiers are printed as four lower-case hex digits: 0x1 becomes 0001 and 0xab becomes
    // 00ab.
    SerialPortDescription smallIds = ftdiAdapter();
    smallIds.vendorId = 0x1;
    smallIds.productId = 0xab;
    QTest::newRow("identifiers padded to four hex digits")
        << smallIds << PortDirectory()
        << QString(ftdiLines).replace(QStringLiteral("0403:6001"), QStringLiteral("0001:00ab")) +
               QStringLiteral("  Port list:     - (no COM entry opens it)\n");

    // No mapping is needed for COM1 to appear, since /dev/ttyS0 is its default device.
    QTest::newRow("an on-board port at its default entry")
        << onBoardPort() << PortDirectory()
        << QStringLiteral("/dev/ttyS0\n"
                          "  by-id:         -\n"
                          "  description:   -\n"
                          "  manufacturer:  -\n"
                          "  serial number: -\n"
                          "  VID:PID:       -:-\n"
                          "  Port list:     COM1\n");
}

void PortListingTest::formatsEachPort() {
    QFETCH(SerialPortDescription, port);
    QFETCH(PortDirectory, directory);
    QFETCH(QString, expected);
    QCOMPARE(tirno::formatSerialPortListing({port}, directory), expected);
}

void PortListingTest::saysWhenThereIsNoPort() {
    QCOMPARE(tirno::formatSerialPortListing({}, PortDirectory()),
             QStringLiteral("No serial ports found.\n"));
    // With two ports, each must begin on a line of its own; the newline in front of /dev/ttyUSB0
    // proves that the first block was ended.
    const QString two = tirno::formatSerialPortListing({onBoardPort(), ftdiAdapter()}, {});
    QVERIFY(two.startsWith(QStringLiteral("/dev/ttyS0\n")));
    QVERIFY(two.contains(QStringLiteral("\n/dev/ttyUSB0\n")));
}

void PortListingTest::findsTheStableLink_data() {
    QTest::addColumn<QString>("device");   // relative to the temporary directory
    QTest::addColumn<QString>("expected"); // the link's name in by-id, empty for none
    QTest::newRow("the device a link resolves to") << "ttyUSB0"
                                                   << "usb-FTDI_A50285BI-port0";
    QTest::newRow("the second adapter") << "ttyUSB1"
                                        << "usb-Prolific_1234-port0";
    // The alias lies outside by-id, so it matches only if both paths are resolved to the device
    // before they are compared.
    QTest::newRow("a device reached through another link") << "alias"
                                                           << "usb-FTDI_A50285BI-port0";
    QTest::newRow("a device without a link") << "ttyS0"
                                             << "";
    QTest::newRow("a device that does not exist") << "ttyUSB7"
                                                  << "";
}

void PortListingTest::findsTheStableLink() {
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto at = [&](const QString& name) { return root.filePath(name); };
    // Empty regular files are enough here, because the search goes by paths and never needs a
    // working port.
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyS0"}) {
        QFile file(at(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("by-id")));
    // As udev makes them: relative links into the directory above.
    QVERIFY(QFile::link(QStringLiteral("../ttyUSB0"), at("by-id/usb-FTDI_A50285BI-port0")));
    QVERIFY(QFile::link(QStringLiteral("../ttyUSB1"), at("by-id/usb-Prolific_1234-port0")));
    // A link without a target must be passed over. Qt gives an empty canonical path for anything
    // missing, so a bare comparison would match this link with the missing ttyUSB7.
    QVERIFY(QFile::link(QStringLiteral("../gone"), at("by-id/usb-dangling-port0")));
    QVERIFY(QFile::link(at("ttyUSB0"), at("alias")));

    const QString found = tirno::stableDevicePath(at(device), at("by-id"));
    // The result is the path of the link itself inside the directory passed in, not the device
    // behind it; with no matching link it is an empty string.
    QCOMPARE(found, expected.isEmpty() ? QString() : at(QStringLiteral("by-id/") + expected));
}

QTEST_GUILESS_MAIN(PortListingTest)
#include "port_listing_test.moc"
