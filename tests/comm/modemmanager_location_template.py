'''A stand-in for ModemManager's location path, for python3-dbusmock.

Run: python3 -m dbusmock --template tests/comm/modemmanager_location_template.py
         --parameters '{"record_dir": "/tmp/x", "log": "/tmp/drive.nmea", "interval": 0.1}'
(on the system bus, or the bus of DBUS_SYSTEM_BUS_ADDRESS).

The manager at /org/freedesktop/ModemManager1 is an ObjectManager holding one modem,
/org/freedesktop/ModemManager1/Modem/<modem_index>, with the Modem and Modem.Location
interfaces. Location.Setup(u sources, b signal_location) turns sources on and off; while
the GPS NMEA source (4) is on, the modem's GPS gives the sentences of the log, one second
of it per "interval": a second begins with each sentence of the log's first sentence type.
As ModemManager does, the NMEA trace keeps the latest sentence of each type (the parts of a
GSV set together, a part 1 starting the set anew) in the order the types first came; it is
the value of source 4 in the Location property and in GetLocation(). When signals are on,
every second changes the Location property with a PropertiesChanged signal.

Parameters (all optional):
  log              path of the NMEA log the GPS gives (CR LF or LF line ends).
  interval         seconds of real time per second of the log (default 1.0).
  no_modem         true: the manager holds no modem at all.
  modem_index      the modem's number (default 0).
  capabilities     the Location interface's Capabilities (default 7: 3GPP LAC-CI, GPS raw,
                   GPS NMEA).
  enabled          the sources on before the recording (default 1, 3GPP LAC-CI, whose
                   value is a fixed cell).
  signals_location SignalsLocation before the recording (default false).
  refresh_rate     GpsRefreshRate before the recording (default 30).
  disabled         true: the modem is disabled (State 3) and refuses Setup as ModemManager
                   does (...Error.Core.WrongState).
  signals          false: no PropertiesChanged is ever sent for the Location property, as
                   by a ModemManager that does not signal (default true).
  record_dir       a folder that receives one line per event in "events":
                     setup <sources> true|false      a Setup call that was taken
                     refresh <seconds>               a SetGpsRefreshRate call
                     removed                         the modem went away
                   and, once the mock is on the bus, an empty file "ready".
The mock method RemoveModem() (org.freedesktop.DBus.Mock, on the manager) takes the modem
away as when it is unplugged: its object goes, with an InterfacesRemoved signal.
'''

import os

import dbus
import dbusmock.mockobject
from gi.repository import GLib

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ModemManager1'
MAIN_OBJ = '/org/freedesktop/ModemManager1'
MAIN_IFACE = 'org.freedesktop.ModemManager1'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MODEM_IFACE = 'org.freedesktop.ModemManager1.Modem'
LOCATION_IFACE = 'org.freedesktop.ModemManager1.Modem.Location'
OBJECT_MANAGER_IFACE = 'org.freedesktop.DBus.ObjectManager'

SOURCE_3GPP_LAC_CI = 1
SOURCE_GPS_NMEA = 4
CELL = '262,01,1A2B,0,3C4D5E'

STATE_DISABLED = 3
STATE_REGISTERED = 8

ERROR_WRONG_STATE = 'org.freedesktop.ModemManager1.Error.Core.WrongState'
ERROR_UNSUPPORTED = 'org.freedesktop.ModemManager1.Error.Core.Unsupported'


def _record(mock, line):
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, 'events'), 'a', encoding='utf-8') as out:
            out.write(line + '\n')


def _type_of(sentence):
    return sentence.split(',', 1)[0]


def _read_seconds(path):
    '''The log's sentences grouped into its seconds.'''
    if not path:
        return []
    with open(path, 'rb') as log:
        lines = [line.decode('ascii').rstrip('\r') for line in log.read().split(b'\n')]
    lines = [line for line in lines if line]
    seconds = []
    for line in lines:
        if not seconds or _type_of(line) == _type_of(lines[0]):
            seconds.append([])
        seconds[-1].append(line)
    return seconds


def load(mock, parameters):
    mock.record_dir = str(parameters.get('record_dir', ''))
    mock.seconds = _read_seconds(str(parameters.get('log', '')))
    mock.interval = float(parameters.get('interval', 1.0))
    mock.sends_signals = bool(parameters.get('signals', True))
    mock.modem_path = f'{MAIN_OBJ}/Modem/{int(parameters.get("modem_index", 0))}'
    mock.disabled = bool(parameters.get('disabled', False))
    mock.trace = {}
    mock.next_second = 0
    mock.feeding = None

    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'Version': '1.20.4'}, signature='sv'))
    mock.AddMethods(MAIN_IFACE, [('ScanDevices', '', '', '')])

    if not parameters.get('no_modem', False):
        _add_modem(mock, parameters)
    # Name and objects are on the bus now: calls wait for the main loop at worst.
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, 'ready'), 'w', encoding='utf-8'):
            pass


def _location(mock, enabled):
    '''The a{uv} of the sources that are on.'''
    location = {}
    if enabled & SOURCE_3GPP_LAC_CI:
        location[dbus.UInt32(SOURCE_3GPP_LAC_CI)] = dbus.String(CELL, variant_level=1)
    if enabled & SOURCE_GPS_NMEA and mock.trace:
        trace = '\r\n'.join(line for lines in mock.trace.values() for line in lines)
        location[dbus.UInt32(SOURCE_GPS_NMEA)] = dbus.String(trace, variant_level=1)
    return dbus.Dictionary(location, signature='uv')


def _add_modem(mock, parameters):
    mock.AddObject(mock.modem_path, MODEM_IFACE,
                   {
                       'Manufacturer': dbus.String('Mock', variant_level=1),
                       'Model': dbus.String('Mock Modem', variant_level=1),
                       'State': dbus.Int32(STATE_DISABLED if mock.disabled else STATE_REGISTERED,
                                           variant_level=1),
                   },
                   [])
    modem = dbusmock.mockobject.objects[mock.modem_path]
    enabled = int(parameters.get('enabled', SOURCE_3GPP_LAC_CI))
    modem.AddProperties(LOCATION_IFACE, dbus.Dictionary({
        'Capabilities': dbus.UInt32(int(parameters.get('capabilities', 7))),
        'SupportedAssistanceData': dbus.UInt32(0),
        'Enabled': dbus.UInt32(enabled),
        'SignalsLocation': dbus.Boolean(bool(parameters.get('signals_location', False))),
        'Location': _location(mock, enabled),
        'SuplServer': dbus.String(''),
        'AssistanceDataServers': dbus.Array([], signature='s'),
        'GpsRefreshRate': dbus.UInt32(int(parameters.get('refresh_rate', 30))),
    }, signature='sv'))

    def props():
        return modem.props[LOCATION_IFACE]

    def publish():
        '''Updates the Location property, with its signal when signals are on.'''
        location = _location(mock, int(props()['Enabled']))
        props()['Location'] = location
        if props()['SignalsLocation'] and mock.sends_signals:
            modem.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                             [LOCATION_IFACE, {'Location': location}, []])

    def next_second():
        if mock.modem_path not in dbusmock.mockobject.objects:
            return False
        if mock.next_second >= len(mock.seconds):
            mock.feeding = None
            return False
        for line in mock.seconds[mock.next_second]:
            kind = _type_of(line)
            fields = line.split(',')
            if kind.endswith('GSV') and len(fields) > 2 and fields[2] != '1' and kind in mock.trace:
                mock.trace[kind].append(line)
            else:
                mock.trace[kind] = [line]
        mock.next_second += 1
        publish()
        return True

    def setup(_modem, sources, signal_location):
        if mock.disabled:
            raise dbus.exceptions.DBusException('Cannot setup location: device not yet enabled',
                                                name=ERROR_WRONG_STATE)
        if sources & ~int(props()['Capabilities']):
            raise dbus.exceptions.DBusException('Cannot enable unsupported location sources',
                                                name=ERROR_UNSUPPORTED)
        _record(mock, f'setup {int(sources)} {"true" if signal_location else "false"}')
        was_on = int(props()['Enabled']) & SOURCE_GPS_NMEA
        props()['Enabled'] = dbus.UInt32(sources)
        props()['SignalsLocation'] = dbus.Boolean(bool(signal_location))
        modem.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                         [LOCATION_IFACE, {'Enabled': dbus.UInt32(sources, variant_level=1),
                                           'SignalsLocation': dbus.Boolean(bool(signal_location),
                                                                           variant_level=1)},
                          []])
        if sources & SOURCE_GPS_NMEA and not was_on and mock.feeding is None:
            # The engine's first fix takes a moment, as a real one does.
            mock.feeding = GLib.timeout_add(int(mock.interval * 1000), next_second)
        elif not sources & SOURCE_GPS_NMEA:
            if mock.feeding is not None:
                GLib.source_remove(mock.feeding)
                mock.feeding = None
            mock.trace = {}
            publish()

    def set_refresh_rate(_modem, rate):
        _record(mock, f'refresh {int(rate)}')
        props()['GpsRefreshRate'] = dbus.UInt32(rate)

    modem.AddMethods(LOCATION_IFACE, [
        ('Setup', 'ub', '', setup),
        ('GetLocation', '', 'a{uv}', lambda _modem: _location(mock, int(props()['Enabled']))),
        ('SetGpsRefreshRate', 'u', '', set_refresh_rate),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def RemoveModem(self):
    '''Takes the modem away, as when it is unplugged.'''
    self.object_manager_emit_removed(self.modem_path)
    self.RemoveObject(self.modem_path)
    _record(self, 'removed')
