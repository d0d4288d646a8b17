'''A stand-in for ModemManager's SMS path, for python3-dbusmock.

Run: python3 -m dbusmock --template tests/platform/modemmanager_template.py
         --parameters '{"record_dir": "/tmp/x", "failing_numbers": ["112"]}'
(on the system bus, or the bus of DBUS_SYSTEM_BUS_ADDRESS).

The manager at /org/freedesktop/ModemManager1 is an ObjectManager holding one modem,
/org/freedesktop/ModemManager1/Modem/0, with the Messaging interface. Messaging.Create
takes the a{sv} of a new message and exports it as
/org/freedesktop/ModemManager1/SMS/<n>; its Sms.Send succeeds unless the number is listed
in "failing_numbers"; Messaging.Delete removes it again.

Parameters (all optional):
  no_modem         true: the manager holds no modem at all.
  messaging        false: the modem lacks the Messaging interface.
  failing_numbers  numbers whose Send fails with ...Error.Core.Failed.
  refuse_options   true: Create refuses "class" and "delivery-report-request" as a modem
                   without them does (...Error.Core.InvalidArgs).
  record_dir       a folder that receives, per created message <n>, the files
                   "SMS-<n>.number" and "SMS-<n>.text" (raw UTF-8) and one line per event
                   in "events":
                     create <n>[ <key>=<type>:<value> ...]   optional keys, sorted
                     refuse                                  a Create refused
                     send <n> sent|failed
                     delete <n>
                   and, once the mock is on the bus, an empty file "ready".
The mock method GetSent() (org.freedesktop.DBus.Mock) returns the (number, text) pairs
sent so far.
'''

import os

import dbus
import dbusmock.mockobject

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.ModemManager1'
MAIN_OBJ = '/org/freedesktop/ModemManager1'
MAIN_IFACE = 'org.freedesktop.ModemManager1'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MODEM_IFACE = 'org.freedesktop.ModemManager1.Modem'
MESSAGING_IFACE = 'org.freedesktop.ModemManager1.Modem.Messaging'
SMS_IFACE = 'org.freedesktop.ModemManager1.Sms'
MODEM_PATH = MAIN_OBJ + '/Modem/0'
SMS_PATH_PREFIX = MAIN_OBJ + '/SMS/'

ERROR_FAILED = 'org.freedesktop.ModemManager1.Error.Core.Failed'
ERROR_INVALID_ARGS = 'org.freedesktop.ModemManager1.Error.Core.InvalidArgs'
ERROR_NOT_FOUND = 'org.freedesktop.ModemManager1.Error.Core.NotFound'

OPTIONAL_KEYS = ('class', 'delivery-report-request')
KNOWN_KEYS = ('number', 'text', 'smsc', 'validity', 'storage') + OPTIONAL_KEYS

SMS_STATE_UNKNOWN = 0
SMS_STATE_SENT = 5


def _describe(value):
    '''"<type>:<value>" of a D-Bus value, so a test sees what went over the wire.'''
    if isinstance(value, dbus.Boolean):
        return 'boolean:' + ('true' if value else 'false')
    for kind, name in ((dbus.Int32, 'int32'), (dbus.UInt32, 'uint32'), (dbus.Byte, 'byte'),
                       (dbus.Int16, 'int16'), (dbus.UInt16, 'uint16'), (dbus.Int64, 'int64'),
                       (dbus.UInt64, 'uint64'), (dbus.Double, 'double'), (dbus.String, 'string')):
        if isinstance(value, kind):
            return f'{name}:{value}'
    return f'{type(value).__name__}:{value}'


def _record_file(mock, name, text):
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, name), 'wb') as out:
            out.write(text.encode('utf-8'))


def _record(mock, line, files=None):
    for name, text in (files or {}).items():
        _record_file(mock, name, text)
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, 'events'), 'a', encoding='utf-8') as out:
            out.write(line + '\n')


def _index_of(path):
    return str(path)[len(SMS_PATH_PREFIX):]


def load(mock, parameters):
    mock.record_dir = str(parameters.get('record_dir', ''))
    mock.failing_numbers = {str(n) for n in parameters.get('failing_numbers', [])}
    mock.refuse_options = bool(parameters.get('refuse_options', False))
    mock.next_sms = 0
    mock.sent = []

    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'Version': '1.20.4'}, signature='sv'))
    mock.AddMethods(MAIN_IFACE, [('ScanDevices', '', '', '')])

    if not parameters.get('no_modem', False):
        _add_modem(mock, parameters.get('messaging', True))
    # Name and objects are on the bus now: calls wait for the main loop at worst.
    _record_file(mock, 'ready', '')


def _add_modem(mock, messaging):
    mock.AddObject(MODEM_PATH, MODEM_IFACE,
                   {
                       'Manufacturer': dbus.String('Mock', variant_level=1),
                       'Model': dbus.String('Mock Modem', variant_level=1),
                       'State': dbus.Int32(8, variant_level=1),  # registered
                   },
                   [])
    if messaging:
        _add_messaging(mock, dbusmock.mockobject.objects[MODEM_PATH])


def _add_messaging(mock, modem):
    modem.AddProperties(MESSAGING_IFACE, dbus.Dictionary({
        'Messages': dbus.Array([], signature='o'),
        'SupportedStorages': dbus.Array([dbus.UInt32(2)], signature='u'),
        'DefaultStorage': dbus.UInt32(2),
    }, signature='sv'))

    def set_messages(paths):
        modem.props[MESSAGING_IFACE]['Messages'] = dbus.Array(paths, signature='o')

    def create(_modem, properties):
        unknown = [key for key in properties if key not in KNOWN_KEYS]
        if unknown:
            raise dbus.exceptions.DBusException(
                f'Invalid properties dictionary, unexpected key {unknown[0]!r}',
                name=ERROR_INVALID_ARGS)
        if 'number' not in properties or 'text' not in properties:
            raise dbus.exceptions.DBusException('number and text are mandatory',
                                                name=ERROR_INVALID_ARGS)
        options = sorted(key for key in properties if key in OPTIONAL_KEYS)
        if options and mock.refuse_options:
            _record(mock, 'refuse')
            raise dbus.exceptions.DBusException(f'{options[0]} not supported',
                                                name=ERROR_INVALID_ARGS)
        index = str(mock.next_sms)
        mock.next_sms += 1
        path = SMS_PATH_PREFIX + index
        number = str(properties['number'])
        text = str(properties['text'])
        mock.AddObject(path, SMS_IFACE,
                       {
                           'State': dbus.UInt32(SMS_STATE_UNKNOWN, variant_level=1),
                           'Number': dbus.String(number, variant_level=1),
                           'Text': dbus.String(text, variant_level=1),
                           'Class': dbus.Int32(int(properties.get('class', -1)), variant_level=1),
                           'DeliveryReportRequest': dbus.Boolean(
                               bool(properties.get('delivery-report-request', False)),
                               variant_level=1),
                       },
                       [('Send', '', '', lambda sms: send(sms, index, number, text)),
                        ('Store', 'u', '', '')])
        set_messages(list(modem.props[MESSAGING_IFACE]['Messages']) + [dbus.ObjectPath(path)])
        line = ' '.join(['create', index] + [f'{key}={_describe(properties[key])}'
                                             for key in options])
        _record(mock, line, {f'SMS-{index}.number': number, f'SMS-{index}.text': text})
        return dbus.ObjectPath(path)

    def send(sms, index, number, text):
        if number in mock.failing_numbers:
            _record(mock, f'send {index} failed')
            raise dbus.exceptions.DBusException(f'Sending to {number} failed', name=ERROR_FAILED)
        sms.props[SMS_IFACE]['State'] = dbus.UInt32(SMS_STATE_SENT, variant_level=1)
        mock.sent.append((number, text))
        _record(mock, f'send {index} sent')

    def delete(_modem, path):
        messages = list(modem.props[MESSAGING_IFACE]['Messages'])
        if path not in messages:
            raise dbus.exceptions.DBusException(f'No message {path}', name=ERROR_NOT_FOUND)
        messages.remove(path)
        set_messages(messages)
        mock.RemoveObject(str(path))
        _record(mock, f'delete {_index_of(path)}')

    modem.AddMethods(MESSAGING_IFACE, [
        ('Create', 'a{sv}', 'o', create),
        ('Delete', 'o', '', delete),
        ('List', '', 'ao', lambda _modem: modem.props[MESSAGING_IFACE]['Messages']),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ss)')
def GetSent(self):
    '''The (number, text) of every message sent so far, in order.'''
    return dbus.Array(self.sent, signature='(ss)')
