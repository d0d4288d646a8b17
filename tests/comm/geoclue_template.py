'''A stand-in for GeoClue 2, the desktop's location service, for python3-dbusmock.

Run: python3 -m dbusmock --template tests/comm/geoclue_template.py
         --parameters '{"record_dir": "/tmp/x", "positions": [...], "interval": 0.1}'
(on the system bus, or the bus of DBUS_SYSTEM_BUS_ADDRESS).

The manager at /org/freedesktop/GeoClue2/Manager (org.freedesktop.GeoClue2.Manager) makes
clients: CreateClient() a new one each call, GetClient() the one of the calling connection,
DeleteClient(o) removes one. A client, /org/freedesktop/GeoClue2/Client/<n>
(org.freedesktop.GeoClue2.Client), has the properties Location (o, "/" before the first
location), DistanceThreshold, TimeThreshold, RequestedAccuracyLevel (u, writable),
DesktopId (s, writable) and Active (b), and the methods Start() and Stop(). As GeoClue does,
Start() refuses a client without a desktop id (InvalidArgs), and property writes of the
wrong type or to a read-only property fail. Once started, the client gives the positions
one per "interval": each becomes a Location object <client>/Location/<m>
(org.freedesktop.GeoClue2.Location: Latitude, Longitude, Accuracy, Altitude, Speed,
Heading (d), Description (s), Timestamp (tt)), the client's Location property, and a
LocationUpdated(o old, o new) signal. The location before the current one stays on the bus,
older ones go, as in GeoClue.

Parameters (all optional):
  positions       a list of positions, each an object with "lat" and "lon" (degrees) and
                  optionally "time" (seconds since the epoch, fractions kept as
                  microseconds; default: the moment it is given), "alt" (metres), "speed"
                  (m/s), "heading" (degrees), "accuracy" (metres, default 10). A missing
                  altitude, speed or heading is given as GeoClue's unknown value.
  positions_file  a JSON file holding such a list, instead of "positions".
  interval        seconds between positions once started (default 1.0); the first comes
                  one interval after Start.
  refuse          true: Start() fails with org.freedesktop.DBus.Error.AccessDenied, as when
                  location services are off.
  no_create_client true: a GeoClue before 2.5, with GetClient() only (no CreateClient or
                  DeleteClient).
  record_dir      a folder that receives one line per event in "events":
                    set <property> <value>   a client property written
                    start                    a Start() that was taken
                    stop                     a Stop()
                    delete                   a DeleteClient()
                  and, once the mock is on the bus, an empty file "ready".
GeoClue going away is the mock process ending.
'''

import json
import math
import os
import time

import dbus
import dbus.service
import dbusmock.mockobject
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'
CLIENT_PREFIX = '/org/freedesktop/GeoClue2/Client/'

UNKNOWN_ALTITUDE = -1.7976931348623157e308
UNKNOWN = -1.0

ERROR_ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied'
ERROR_INVALID_ARGS = 'org.freedesktop.DBus.Error.InvalidArgs'
ERROR_READ_ONLY = 'org.freedesktop.DBus.Error.PropertyReadOnly'

# The writable client properties and the D-Bus type each takes.
WRITABLE = {
    'DesktopId': dbus.String,
    'RequestedAccuracyLevel': dbus.UInt32,
    'DistanceThreshold': dbus.UInt32,
    'TimeThreshold': dbus.UInt32,
}


def _record(mock, line):
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, 'events'), 'a', encoding='utf-8') as out:
            out.write(line + '\n')


def _positions(parameters):
    if 'positions_file' in parameters:
        with open(str(parameters['positions_file']), encoding='utf-8') as source:
            return json.load(source)
    return list(parameters.get('positions', []))


def _timestamp(seconds):
    whole = math.floor(seconds)
    micro = int(round((seconds - whole) * 1e6))
    if micro >= 1000000:
        whole, micro = whole + 1, micro - 1000000
    return dbus.Struct((dbus.UInt64(whole), dbus.UInt64(micro)), signature='tt')


class Client(dbusmock.mockobject.DBusMockObject):
    '''A client whose property writes are checked and recorded, as GeoClue's are.'''

    def __init__(self, manager, path):
        super().__init__(manager.bus_name, path, CLIENT_IFACE, {
            'Location': dbus.ObjectPath('/'),
            'DistanceThreshold': dbus.UInt32(0),
            'TimeThreshold': dbus.UInt32(0),
            'DesktopId': dbus.String(''),
            'RequestedAccuracyLevel': dbus.UInt32(0),
            'Active': dbus.Boolean(False),
        })
        self.logfile = manager.logfile
        self.is_logfile_owner = False
        self.manager = manager
        self.feeding = None
        self.next_position = 0
        self.given = []
        self.AddMethods(CLIENT_IFACE, [
            ('Start', '', '', lambda client: client.start()),
            ('Stop', '', '', lambda client: client.stop()),
        ])

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ssv', out_signature='')
    def Set(self, interface_name, property_name, value, *args, **kwargs):
        if interface_name == CLIENT_IFACE:
            if property_name not in WRITABLE:
                raise dbus.exceptions.DBusException(f'{property_name} is read-only',
                                                    name=ERROR_READ_ONLY)
            kind = WRITABLE[property_name]
            if not isinstance(value, kind):
                raise dbus.exceptions.DBusException(
                    f'{property_name} takes a {kind.__name__}, not a {type(value).__name__}',
                    name=ERROR_INVALID_ARGS)
            _record(self.manager, f'set {property_name} {value}')
        super().Set(interface_name, property_name, value, *args, **kwargs)

    def props_of_client(self):
        return self.props[CLIENT_IFACE]

    def start(self):
        mock = self.manager
        if not str(self.props_of_client()['DesktopId']):
            raise dbus.exceptions.DBusException("'DesktopId' property must be set",
                                                name=ERROR_INVALID_ARGS)
        if mock.refuse:
            raise dbus.exceptions.DBusException('Geolocation disabled for UID 0',
                                                name=ERROR_ACCESS_DENIED)
        _record(mock, 'start')
        self.props_of_client()['Active'] = dbus.Boolean(True)
        if self.feeding is None:
            self.feeding = GLib.timeout_add(int(mock.interval * 1000), self.give_next)

    def stop(self):
        _record(self.manager, 'stop')
        self.props_of_client()['Active'] = dbus.Boolean(False)
        if self.feeding is not None:
            GLib.source_remove(self.feeding)
            self.feeding = None

    def give_next(self):
        '''Publishes the next position as a new Location object.'''
        mock = self.manager
        if self.next_position >= len(mock.positions):
            self.feeding = None
            return False
        position = mock.positions[self.next_position]
        self.next_position += 1
        path = f'{self.path}/Location/{self.next_position}'
        dbusmock.mockobject.objects[path] = dbusmock.mockobject.DBusMockObject(
            mock.bus_name, path, LOCATION_IFACE, {
                'Latitude': dbus.Double(position['lat']),
                'Longitude': dbus.Double(position['lon']),
                'Accuracy': dbus.Double(position.get('accuracy', 10.0)),
                'Altitude': dbus.Double(position.get('alt', UNKNOWN_ALTITUDE)),
                'Speed': dbus.Double(position.get('speed', UNKNOWN)),
                'Heading': dbus.Double(position.get('heading', UNKNOWN)),
                'Description': dbus.String(''),
                'Timestamp': _timestamp(position.get('time', time.time())),
            })
        old = self.props_of_client()['Location']
        self.props_of_client()['Location'] = dbus.ObjectPath(path)
        self.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo', [old, dbus.ObjectPath(path)])
        self.given.append(path)
        # GeoClue keeps the location before the current one; older ones go.
        while len(self.given) > 2:
            _remove(self.given.pop(0))
        return True

    def discard(self):
        if self.feeding is not None:
            GLib.source_remove(self.feeding)
            self.feeding = None
        for path in self.given:
            _remove(path)
        _remove(self.path)


def _remove(path):
    if path in dbusmock.mockobject.objects:
        dbusmock.mockobject.objects[path].remove_from_connection()
        del dbusmock.mockobject.objects[path]


def _new_client(mock):
    mock.client_count += 1
    path = f'{CLIENT_PREFIX}{mock.client_count}'
    dbusmock.mockobject.objects[path] = Client(mock, path)
    return dbus.ObjectPath(path)


def load(mock, parameters):
    mock.record_dir = str(parameters.get('record_dir', ''))
    mock.positions = _positions(parameters)
    mock.interval = float(parameters.get('interval', 1.0))
    mock.refuse = bool(parameters.get('refuse', False))
    mock.client_count = 0
    mock.clients_by_peer = {}

    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'InUse': dbus.Boolean(False),
        'AvailableAccuracyLevel': dbus.UInt32(8),
    }, signature='sv'))

    def delete_client(_manager, path):
        client = dbusmock.mockobject.objects.get(str(path))
        if not isinstance(client, Client):
            raise dbus.exceptions.DBusException(f'no client {path}', name=ERROR_INVALID_ARGS)
        _record(mock, 'delete')
        client.discard()

    if not parameters.get('no_create_client', False):
        mock.AddMethods(MAIN_IFACE, [('CreateClient', '', 'o', _new_client),
                                     ('DeleteClient', 'o', '', delete_client)])
    # Name and objects are on the bus now: calls wait for the main loop at worst.
    if mock.record_dir:
        with open(os.path.join(mock.record_dir, 'ready'), 'w', encoding='utf-8'):
            pass


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='o', sender_keyword='sender')
def GetClient(self, sender=None):
    '''The client of the calling connection, made on its first call.'''
    if sender not in self.clients_by_peer:
        self.clients_by_peer[sender] = _new_client(self)
    return self.clients_by_peer[sender]
